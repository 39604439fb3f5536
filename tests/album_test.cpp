// The album page on the real game: photos of the old data folder show beside the new ones, newest
// first; a hundred photos open the page at once with placeholders, and their thumbnails come later.
#include "Scripts/PhotoAlbum.h"
#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "game_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

namespace
{

namespace fs = std::filesystem;

class Album : public game_run::GameRun
{
  protected:
    Album() : GameRun("album") {}

    void SetUp() override { openScratch("album", "data", "pictures"); }
    void TearDown() override { closeScratch(); }

    /// Writes a JPEG photo (small unless a size is given), `age` older than now.
    void plantPhoto(const fs::path& file, std::chrono::seconds age, int width = 64, int height = 36)
    {
        engine::Image image;
        image.width = width;
        image.height = height;
        image.rgba.assign(image.byteCount(), 180);
        std::string error;
        const std::string bytes =
            engine::createSdlImageCodec()->encode(image, engine::ImageFormat::Jpeg, error);
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        fs::last_write_time(file, fs::file_time_type::clock::now() - age);
    }

    /// Starts the game and brings the child into her wardrobe room.
    void startInTheRoom()
    {
        ASSERT_TRUE(openGame(640, 360));
        ASSERT_EQ(play(game_run::kIntoTheChildsRoom), "");
    }

    PhotoAlbum& album()
    {
        engine::GameObject* page = app->world().findAll("AlbumPage").at(0);
        return *page->getComponent<PhotoAlbum>();
    }
};

TEST_F(Album, PhotosOfTheOldFolderShowBesideTheNewOnesNewestFirst)
{
    plantPhoto(root / "data" / "ravlo" / "Ravlo" / "Velkinor_01-00-00_01-01-24.jpg", std::chrono::hours(48));
    plantPhoto(root / "pictures" / "Ravlo" / "Velkinor_02-00-00_02-01-24.jpg", std::chrono::hours(24));
    plantPhoto(root / "pictures" / "Ravlo" / "Velkinor_03-00-00_03-01-24.jpg", std::chrono::hours(1));
    plantPhoto(root / "data" / "ravlo" / "Ravlo" / "Velkinor_04-00-00_04-01-24.jpg", std::chrono::minutes(1));
    std::ofstream(root / "pictures" / "Ravlo" / "notes.txt") << "not a photo";
    startInTheRoom();
    EXPECT_EQ(play(R"(
press AlbumButton
wait 1f
expect AlbumPage.PhotoAlbum.photoCount == 4
wait until AlbumPage.PhotoAlbum.thumbnailsShown == 4 5s
press Thumb_0
wait 1f
expect AlbumPage.PhotoAlbum.shownPhoto == Velkinor_04-00-00_04-01-24.jpg
call AlbumPage.PhotoAlbum.showPhoto 3
expect AlbumPage.PhotoAlbum.shownPhoto == Velkinor_01-00-00_01-01-24.jpg
call AlbumPage.PhotoAlbum.deleteShown
expect AlbumPage.PhotoAlbum.photoCount == 3
expect AlbumPage.PhotoAlbum.shownPhoto == Velkinor_02-00-00_02-01-24.jpg
expect file Ravlo/*.jpg count == 1
expect picture Ravlo/*.jpg count == 2
)"),
              "");
}

TEST_F(Album, AHundredPhotosOpenAtOnceWithPlaceholdersAndTheirThumbnailsComeLater)
{
    for (int i = 0; i < 100; ++i)
        plantPhoto(root / "pictures" / "Ravlo" / ("Velkinor_" + std::to_string(i) + ".jpg"),
                   std::chrono::seconds(i));
    startInTheRoom();
    EXPECT_EQ(play(R"(
press AlbumButton
wait 1f
expect AlbumPage.active == true
expect AlbumPage.PhotoAlbum.photoCount == 100
expect AlbumPage/1/0.childCount == 100
expect AlbumPage.PhotoAlbum.thumbnailsShown < 100
expect Thumb_99.Image.sprite == album_placeholder
wait until AlbumPage.PhotoAlbum.thumbnailsShown == 100 20s
expect Thumb_0.Image.sprite != album_placeholder
key escape
wait 1f
expect AlbumPage.active == false
)"),
              "");
}

TEST_F(Album, AHeadlessRunTakesEveryPictureInTheFrameAfterTheOneThatAskedForIt)
{
    // Screen-sized photos take the worker far longer than a headless frame, which waits for it: the
    // thumbnails all show in the frame after the opening.
    for (int i = 0; i < 8; ++i)
        plantPhoto(root / "pictures" / "Ravlo" / ("Velkinor_" + std::to_string(i) + ".jpg"),
                   std::chrono::seconds(i), 1920, 1080);
    startInTheRoom();
    EXPECT_EQ(play(R"(
press AlbumButton
wait 1f
expect AlbumPage.PhotoAlbum.photoCount == 8
wait 1f
expect AlbumPage.PhotoAlbum.thumbnailsShown == 8
)"),
              "");
}

TEST_F(Album, TheGridShowsAndAnswersOnlyInsideItsWindow)
{
    for (int i = 0; i < 30; ++i)
        plantPhoto(root / "pictures" / "Ravlo" / ("Velkinor_" + std::to_string(i) + ".jpg"),
                   std::chrono::seconds(i));
    startInTheRoom();
    // On this 640x360 screen the window's upper edge stands at y 67. Scrolled up a little, Thumb_0
    // spans y 33 to 105 (its centre at world y 3.08): a touch on its hidden upper part opens nothing.
    EXPECT_EQ(play(R"(
press AlbumButton
wait until AlbumPage.PhotoAlbum.thumbnailsShown == 30 10s
expect Thumb_27.asleep == true
touch down 0 320 250
touch move 0 320 200 0.5s
wait 0.5s
touch up 0
wait 1s
expect Thumb_0.position.y ~= 3.08 0.05
expect Thumb_0.asleep == false
expect Thumb_27.asleep == true
tap 180 50
wait 2f
expect AlbumViewer.active == false
tap 180 85
wait 2f
expect AlbumViewer.active == true
expect AlbumPage.PhotoAlbum.shownIndex == 0
)"),
              "");
}

} // namespace
