// The gallery of a headless run: it passes photos to the real one (the folders a test or a scenario
// points at) until it is told to refuse them, as a full disk or a folder without permission does;
// listing and deleting always go to the real one.
#pragma once

#include "engine/services/Gallery.h"

#include <atomic>
#include <memory>

namespace engine
{

/// A gallery that answers "DENIED" while refusing and otherwise saves through the inner one.
class RefusableGallery : public Gallery
{
  public:
    /// Takes the gallery that saves while photos are accepted (not null).
    explicit RefusableGallery(std::unique_ptr<Gallery> inner);

    /// Refuses (true) or accepts (false) every later photo; photos are accepted at first.
    void setRefusing(bool refusing) { refusing_ = refusing; }

    std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) override;
    std::vector<std::filesystem::path> photos(const std::string& albumName) const override
    {
        return inner_->photos(albumName);
    }
    bool remove(const std::string& albumName, const std::filesystem::path& photo) override
    {
        return inner_->remove(albumName, photo);
    }

  private:
    std::unique_ptr<Gallery> inner_;
    std::atomic<bool> refusing_ = false; ///< read by the thread that saves
};

} // namespace engine
