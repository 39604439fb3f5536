// Rasterising SVG pictures on a worker thread, for textures made ahead of their first drawing, and
// reading picture files there (photos shown in an album, shrunk to the size they are shown at). Jobs run
// in the order they were added, except that a picture wanted on screen now goes ahead of the queue;
// results are collected on the caller's thread. Large pictures can be kept on disk (RasterCache): the
// worker takes them from there when it can and keeps the ones it had to rasterise.
#pragma once

#include "engine/core/BackgroundWork.h"
#include "engine/core/Image.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine
{

class RasterCache;

/// One worker thread that rasterises SVG text into images with the rasterizer installed when it is
/// made; stopping (destruction) drops queued jobs and waits for the running one.
class RasterWorker : public BackgroundWork
{
  public:
    RasterWorker();
    /// A worker that keeps pictures of at least `keptFromPixels` pixels in `kept` (shared with the
    /// caller, which may read it too).
    RasterWorker(std::shared_ptr<const RasterCache> kept, long keptFromPixels);
    ~RasterWorker() override;
    RasterWorker(const RasterWorker&) = delete;
    RasterWorker& operator=(const RasterWorker&) = delete;

    /// Queues the picture of svgText at width × height pixels under an id of the caller's choice;
    /// `wantedNow` puts it ahead of every queued job (a stand-in shows until it is done); `keep` keeps it
    /// between runs (when the worker keeps pictures) however small it is.
    void add(long id, std::string svgText, int width, int height, bool wantedNow = false, bool keep = false);
    /// Queues the picture in a PNG or JPEG file of at most maxBytes, shrunk to fit within width × height
    /// pixels (keeping its shape), under an id of the caller's choice; `wantedNow` as for add. A file
    /// that cannot be read gives an empty image, with an error line naming it.
    void addFile(long id, std::filesystem::path file, std::uintmax_t maxBytes, int width, int height,
                 bool wantedNow = false);
    /// Drops the jobs not started yet (the running one still finishes and is handed back).
    void dropQueued();
    /// The jobs finished since the last call, with their ids; an empty image when rasterising failed.
    std::vector<std::pair<long, Image>> takeFinished();
    /// Jobs queued or running.
    int pending() const;
    /// Waits until every queued job has run; their results wait for takeFinished.
    void finish() override;

  private:
    struct State;
    struct Job;
    void queue(Job job, bool wantedNow);
    std::unique_ptr<State> state_;
};

} // namespace engine
