// Saving photos on a thread of their own: encoding a photo at 1920 × 1080 takes longer than a frame, so
// the gallery's save runs on a worker and its answer is collected on the caller's thread. Photos are
// saved and answered in the order they were given; none is ever dropped: stopping (destruction) first
// saves every photo still queued.
#pragma once

#include "engine/core/Image.h"
#include "engine/services/Gallery.h"

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace engine
{

/// One worker thread that saves photos through a gallery.
class PhotoSaver
{
  public:
    PhotoSaver();
    /// Saves every queued photo, then stops the thread.
    ~PhotoSaver();
    PhotoSaver(const PhotoSaver&) = delete;
    PhotoSaver& operator=(const PhotoSaver&) = delete;

    /// Queues a photo for `gallery` (not null), which must outlive the save (wait(), finish() or
    /// destruction).
    void add(Gallery& gallery, std::shared_ptr<const Image> image, SaveRequest request, std::tm localTime);
    /// The answers (the path written, or "DENIED") of the photos saved since the last call, in order.
    std::vector<std::string> takeFinished();
    /// Waits until every queued photo is saved; their answers wait for takeFinished.
    void wait();
    /// Waits until every queued photo is saved and returns all the answers not taken yet, in order.
    std::vector<std::string> finish();
    /// Photos queued or being saved.
    int pending() const;

  private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace engine
