/*
 * Shows the gallery's photos as a page of thumbnails with a viewer for one photo at a time.
 * Opening lists the files, builds a cell for each and queues its picture on a worker thread;
 * update collects finished pictures and hands them to the cell or the viewer. Results are matched
 * by request number and then by file path, because positions shift when a photo is deleted and the
 * page may have been reopened meanwhile. The index of the shown photo is -1 while the viewer is
 * closed, and swipes are followed only while it is not.
 */
#include "Scripts/PhotoAlbum.h"

#include "Scripts/Lookup.h"
#include "Scripts/Refusal.h"
#include "engine/core/World.h"
#include "engine/render/RasterWorker.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/services/Gallery.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiImage.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr Lookup kFind{"PhotoAlbum"};
/// The character objects the page hides while it is open.
constexpr const char* kCharacters[] = {"ravlo", "ravlo_mom"};
/// The largest photo file the album reads.
constexpr std::uintmax_t kLargestPhotoBytes = 32 * 1024 * 1024;

engine::SpriteRef spriteOf(engine::Image image)
{
    // The image is moved into shared storage first, so its size must be read from there and no
    // longer from the parameter.
    auto shared = std::make_shared<const engine::Image>(std::move(image));
    // The sprite covers the whole image with its pivot in the centre.
    engine::Rect whole{0, 0, static_cast<float>(shared->width), static_cast<float>(shared->height)};
    return engine::spriteFromImage("album photo", shared, whole, {0.5f, 0.5f});
}
} // namespace

void PhotoAlbum::describe(engine::TypeBuilder<PhotoAlbum>& type)
{
    type.field("albumName", &PhotoAlbum::albumName)
        .field("content", &PhotoAlbum::content)
        .field("cellTemplate", &PhotoAlbum::cellTemplate)
        .field("placeholder", &PhotoAlbum::placeholder)
        .field("viewer", &PhotoAlbum::viewer)
        .field("viewerImage", &PhotoAlbum::viewerImage)
        .field("thumbnailWidth", &PhotoAlbum::thumbnailWidth)
        .field("thumbnailHeight", &PhotoAlbum::thumbnailHeight)
        .field("swipeShare", &PhotoAlbum::swipeShare)
        .property("photoCount", [](const PhotoAlbum& album) { return engine::Value(album.photoCount()); })
        .property("shownIndex", [](const PhotoAlbum& album) { return engine::Value(album.shownIndex()); })
        .property("thumbnailsShown",
                  [](const PhotoAlbum& album) { return engine::Value(album.thumbnailsShown()); })
        .property("shownPhoto",
                  [](const PhotoAlbum& album)
                  {
                      // The check keeps -1 from being cast to a huge index; with no photo open the
                      // name is empty.
                      return engine::Value(
                          album.shown_ < 0
                              ? std::string()
                              : album.photos_[static_cast<size_t>(album.shown_)].path.filename().string());
                  })
        .operation("openAlbum", &PhotoAlbum::openAlbum)
        .operation("closeAlbum", &PhotoAlbum::closeAlbum)
        .operation("showPhoto", &PhotoAlbum::showPhoto)
        .operation("showNext", &PhotoAlbum::showNext)
        .operation("showPrevious", &PhotoAlbum::showPrevious)
        .operation("closePhoto", &PhotoAlbum::closePhoto)
        .operation("deleteShown", &PhotoAlbum::deleteShown);
}

void PhotoAlbum::openAlbum()
{
    if (refuseWhileBusy(world(), nullptr))
        return;
    // Checked before anything changes, so without a gallery the page stays closed and the
    // character visible.
    auto* gallery = world().service<engine::Gallery>();
    if (!gallery)
    {
        kFind.error("no gallery to show");
        return;
    }
    // A photo taken a moment ago (the camera control, then at once the album's) may still be on its way
    // to the gallery: it is listed with the others.
    if (engine::Screenshot* screenshots = engine::Screenshot::of(world());
        screenshots && screenshots->savesInFlight() > 0)
        screenshots->finishSaving();
    // Starts from an empty list, otherwise a second opening would add the same photos again.
    clearCells();
    for (std::filesystem::path& path : gallery->photos(albumName))
        photos_.push_back({std::move(path), {}, {}});
    for (int i = 0; i < photoCount(); ++i)
        addCell(i);
    showCharacter(false);
    gameObject().setActive(true);
}

void PhotoAlbum::closeAlbum()
{
    // The viewer is closed first, while its photo is still in the list; the character comes back
    // last, after the page is hidden.
    closePhoto();
    clearCells();
    gameObject().setActive(false);
    showCharacter(true);
}

void PhotoAlbum::showCharacter(bool shown)
{
    if (!shown)
    {
        for (const char* name : kCharacters)
            if (engine::GameObject* character = world().find(name))
            {
                // Remembers which character was hidden, so that showing brings back that same
                // object. The search stops at the first one found.
                hiddenCharacter_ = character;
                character->setActive(false);
                return;
            }
        return;
    }
    if (hiddenCharacter_)
        hiddenCharacter_->setActive(true);
    // Forgetting the object makes a second call harmless, as when onDestroy follows closeAlbum.
    hiddenCharacter_ = nullptr;
}

void PhotoAlbum::clearCells()
{
    for (Photo& photo : photos_)
        if (photo.cell)
            world().destroy(photo.cell.get());
    photos_.clear();
    // Dropping the queue does not cover a picture the worker has already begun or finished. With
    // its request forgotten here, takePictures discards it on arrival.
    requests_.clear();
    if (worker_.thread)
        worker_.thread->dropQueued();
    shown_ = -1;
}

void PhotoAlbum::addCell(int index)
{
    Photo& photo = photos_[static_cast<size_t>(index)];
    // Without a template or parent the photo stays in the list but gets no cell, and no thumbnail
    // is requested for it.
    if (!cellTemplate || !content)
    {
        kFind.error("'cellTemplate' or 'content' not set");
        return;
    }
    engine::GameObject* cell = world().instantiate(*cellTemplate, content.get());
    cell->setName("Thumb_" + std::to_string(index));
    cell->setActive(true);
    photo.cell = cell;
    // Stands in until takePictures delivers the thumbnail, and stays if the picture comes back
    // empty.
    if (auto* image = cell->getComponent<engine::UiImage>())
        image->sprite = placeholder;
    if (auto* button = cell->getComponent<engine::Button>())
    {
        // The click keeps the path, not the index: after photo 2 is deleted, the former photo 3
        // sits at 2, and a stored index would open its neighbour. A path no longer listed gives
        // -1, which showPhoto ignores.
        const std::filesystem::path path = photo.path;
        button->onClick.add(*this, [this, path] { showPhoto(indexOf(path)); });
    }
    requestPicture(photo.path, thumbnailWidth, thumbnailHeight, false);
}

long PhotoAlbum::requestPicture(const std::filesystem::path& file, int width, int height, bool wantedNow)
{
    // The worker is created at the first request and kept for later openings; the world shares
    // ownership of it as background work.
    if (!worker_.thread)
    {
        worker_.thread = std::make_shared<engine::RasterWorker>();
        world().addBackgroundWork(worker_.thread);
    }
    // Numbers keep counting up across openings, so a late result cannot be mistaken for a new
    // request.
    const long id = nextRequest_++;
    // The urgency flag is also stored as the mark of a full picture, which tells takePictures
    // where the result belongs.
    requests_[id] = {file, wantedNow};
    worker_.thread->addFile(id, file, kLargestPhotoBytes, width, height, wantedNow);
    return id;
}

int PhotoAlbum::indexOf(const std::filesystem::path& path) const
{
    for (int i = 0; i < photoCount(); ++i)
        if (photos_[static_cast<size_t>(i)].path == path)
            return i;
    return -1;
}

int PhotoAlbum::thumbnailsShown() const
{
    return static_cast<int>(std::count_if(photos_.begin(), photos_.end(),
                                          [](const Photo& photo) { return bool(photo.thumbnail); }));
}

void PhotoAlbum::update()
{
    takePictures();
    trackSwipe();
}

void PhotoAlbum::takePictures()
{
    if (!worker_.thread)
        return;
    for (auto& [id, image] : worker_.thread->takeFinished())
    {
        auto request = requests_.find(id);
        if (request == requests_.end())
            continue; // asked for by an earlier opening of the page
        // Copied before the erase, which would leave a reference into the map dangling.
        const Request asked = request->second;
        requests_.erase(request);
        const int index = indexOf(asked.path);
        // The photo may have been deleted while its picture was being made, or the picture may be
        // empty; what is on screen then stays as it is.
        if (index < 0 || image.empty())
            continue;
        engine::SpriteRef sprite = spriteOf(std::move(image));
        Photo& photo = photos_[static_cast<size_t>(index)];
        if (asked.full)
        {
            // The player may have moved on to another photo meanwhile, so a full picture is used
            // only if its photo is still the one shown. It is not kept for later.
            if (index == shown_ && viewerImage)
                viewerImage->sprite = sprite;
            continue;
        }
        photo.thumbnail = sprite;
        if (auto* cellImage = photo.cell ? photo.cell->getComponent<engine::UiImage>() : nullptr)
            cellImage->sprite = sprite;
        // Fills the viewer only while it still shows the placeholder, so a late thumbnail cannot
        // replace the full picture that arrived before it.
        if (index == shown_ && viewerImage && viewerImage->sprite == placeholder)
            viewerImage->sprite = sprite;
    }
}

void PhotoAlbum::showPhoto(int index)
{
    if (index < 0 || index >= photoCount())
        return;
    shown_ = index;
    const Photo& photo = photos_[static_cast<size_t>(index)];
    // Shows what is at hand at once; the picture requested below at screen size replaces it when
    // ready.
    if (viewerImage)
        viewerImage->sprite = photo.thumbnail ? photo.thumbnail : placeholder;
    if (viewer)
        viewer->setActive(true);
    const engine::Screen screen = world().screen();
    requestPicture(photo.path, screen.width, screen.height, true);
}

void PhotoAlbum::showNext()
{
    if (shown_ >= 0 && shown_ + 1 < photoCount())
        showPhoto(shown_ + 1);
}

void PhotoAlbum::showPrevious()
{
    if (shown_ > 0)
        showPhoto(shown_ - 1);
}

void PhotoAlbum::closePhoto()
{
    shown_ = -1;
    // Drops a drag in progress, so its release cannot turn the page of a photo opened afterwards.
    swiping_ = false;
    if (viewer)
        viewer->setActive(false);
}

void PhotoAlbum::deleteShown()
{
    auto* gallery = world().service<engine::Gallery>();
    if (shown_ < 0 || !gallery)
        return;
    const int index = shown_;
    Photo& photo = photos_[static_cast<size_t>(index)];
    // The file goes first: if the gallery does not remove it, the cell and the list entry stay.
    if (!gallery->remove(albumName, photo.path))
        return;
    // The cell must be destroyed before the erase, after which the reference names another photo
    // or none.
    if (photo.cell)
        world().destroy(photo.cell.get());
    photos_.erase(photos_.begin() + index);
    if (photos_.empty())
        closePhoto();
    else
        showPhoto(std::min(index, photoCount() - 1));
}

void PhotoAlbum::trackSwipe()
{
    const engine::Input& input = world().input();
    if (shown_ < 0)
        return;
    // Presses count only with a photo open, so the release of the very tap that opened it is not
    // taken for a swipe.
    if (input.pointerWentDown())
    {
        swiping_ = true;
        swipeFrom_ = input.pointerPosition();
    }
    if (!swiping_ || !input.pointerWentUp())
        return;
    swiping_ = false;
    const engine::Vec2 moved = input.pointerPosition() - swipeFrom_;
    // The distance scales with the screen: a share of 0.1 on a width of 1000 needs more than 100.
    // The movement must also be more sideways than up or down.
    const float needed = swipeShare * static_cast<float>(world().screen().width);
    if (std::abs(moved.x) <= needed || std::abs(moved.x) <= std::abs(moved.y))
        return;
    // A drag to the left brings the next photo; at either end of the list the call does nothing.
    if (moved.x < 0)
        showNext();
    else
        showPrevious();
}

void PhotoAlbum::onDestroy()
{
    // Brings the character back if the page is destroyed while still open.
    showCharacter(true);
}
