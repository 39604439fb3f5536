// The album page: the gallery's photos, newest first, as a grid of thumbnails, and one photo full
// screen. Opening the page lists the album (a listing, no picture read) and fills the grid with
// placeholders at once; the raster worker reads and shrinks each photo off the frame, and a thumbnail
// replaces its placeholder when it comes back, so a hundred photos open the page within one frame (the
// worker is listed as the world's background work: a headless run waits for it between frames and takes
// every picture in the frame after the one that asked). A
// tap on a thumbnail shows that photo full screen (its thumbnail stands in until the full picture is
// read); a swipe sideways goes to the next or the previous one. Deleting the shown photo is bound to a
// held control (HeldButton, the parents' hold), and asks nothing else. While the page is open the
// character is hidden, so nothing under the page follows the finger.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/SpriteCodec.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class RasterWorker;
class UiImage;
} // namespace engine

/// The album page (component on the page's root object, which is inactive until the album opens).
class PhotoAlbum : public engine::Component
{
  public:
    /// The gallery album shown (scene data).
    std::string albumName = "Ravlo";
    /// The grid's content object (with a GridLayoutGroup); one cell per photo is made under it.
    engine::Ref<engine::GameObject> content;
    /// The inactive cell cloned for each photo: an Image (placeholder, then thumbnail) and a Button.
    engine::Ref<engine::GameObject> cellTemplate;
    /// Shown in a cell until its thumbnail comes.
    engine::SpriteRef placeholder;
    /// The full-screen view's root (inactive until a photo is shown) and the image showing the photo.
    engine::Ref<engine::GameObject> viewer;
    engine::Ref<engine::UiImage> viewerImage;
    /// Thumbnail size in pixels (the picture is shrunk to fit, keeping its shape).
    int thumbnailWidth = 320;
    int thumbnailHeight = 180;
    /// A swipe: the finger travels sideways by more than this share of the screen width, more sideways
    /// than up or down.
    float swipeShare = 0.06f;

    /// Opens the page with the album's photos, those still being saved included (bound to the album
    /// controls); refused, as the room's other controls are, while the wardrobe is busy.
    void openAlbum();
    /// Closes the page (and the full-screen view) and shows the character again.
    void closeAlbum();
    /// Shows photo `index` (0 the newest) full screen.
    void showPhoto(int index);
    /// The next (older) or previous (newer) photo in the full-screen view; nothing at either end.
    void showNext();
    void showPrevious();
    /// Back from the full-screen view to the grid.
    void closePhoto();
    /// Deletes the photo shown full screen and shows the one after it (bound to a held control).
    void deleteShown();

    /// Photos listed on the page.
    int photoCount() const { return static_cast<int>(photos_.size()); }
    /// The photo shown full screen, -1 when none.
    int shownIndex() const { return shown_; }
    /// Cells showing their thumbnail (the others show the placeholder).
    int thumbnailsShown() const;

    void update() override;
    void onDestroy() override;

    static void describe(engine::TypeBuilder<PhotoAlbum>& type);

  private:
    struct Photo
    {
        std::filesystem::path path;
        engine::Ref<engine::GameObject> cell;
        engine::SpriteRef thumbnail;
    };
    void clearCells();
    void addCell(int index);
    void takePictures();
    void trackSwipe();
    void showCharacter(bool shown);
    long requestPicture(const std::filesystem::path& file, int width, int height, bool wantedNow);
    int indexOf(const std::filesystem::path& path) const;

    std::vector<Photo> photos_;
    int shown_ = -1;
    /// Pictures being read, by job id: the photo's file, and whether it is the full-screen one.
    struct Request
    {
        std::filesystem::path path;
        bool full = false;
    };
    std::unordered_map<long, Request> requests_;
    long nextRequest_ = 0;
    /// The worker reading this page's pictures, made when the page first opens; a clone starts without.
    struct Worker
    {
        std::shared_ptr<engine::RasterWorker> thread;
        Worker() = default;
        Worker(const Worker&) {}
        Worker& operator=(const Worker&) { return *this; }
    };
    Worker worker_;
    engine::Ref<engine::GameObject> hiddenCharacter_;
    bool swiping_ = false;
    engine::Vec2 swipeFrom_{};
};
