// The photo room's viewfinder on the real game, drawn headless: its rectangle is the capture band at
// every aspect, and a photo never holds it.
#include "Scripts/TakePhoto.h"
#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/ui/RectTransform.h"
#include "game_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

const std::string kToThePhotoRoom = "seed 1" + game_run::kIntoTheChildsRoom + R"(press PhotoRoomButton
wait 4s
expect Viewfinder.Viewfinder.shown == true
)";

/// The game headless at a screen size, its user data and pictures in a scratch folder.
class PhotoRoomFrame : public game_run::GameRun
{
  protected:
    PhotoRoomFrame() : GameRun("frame script") {}

    void SetUp() override { openScratch("viewfinder", "", "Pictures"); }
    void TearDown() override { closeScratch(); }

    /// A fresh game of `width` x `height` pixels in the photo room; false when it did not get there.
    bool openRoom(int width, int height) { return openGame(width, height) && play(kToThePhotoRoom).empty(); }

    engine::World& world() { return app->world(); }

    /// The viewfinder's rectangle in screen pixels (origin bottom-left).
    engine::Rect frameOnScreen()
    {
        auto* rect = world().find("Viewfinder")->getComponent<engine::RectTransform>();
        engine::Camera* camera = engine::Camera::main(world());
        auto corners = rect->worldCorners();
        engine::Vec3 low = camera->worldToScreenPoint(corners[0]);
        engine::Vec3 high = camera->worldToScreenPoint(corners[2]);
        return {low.x, low.y, high.x - low.x, high.y - low.y};
    }

    /// The image of the next photo taken by the room's camera control.
    engine::Image takePhoto()
    {
        engine::Image photo;
        auto* screenshots = engine::Screenshot::of(world());
        auto taken = screenshots->onScreenshotTaken([&photo](std::shared_ptr<const engine::Image> image)
                                                    { photo = *image; });
        EXPECT_EQ(play("press PhotoButton\nwait 1.2s\nexpect PhotoBG.active == true\n"), "");
        return photo;
    }
};

TEST_F(PhotoRoomFrame, TheFrameIsTheCaptureBandAtEveryAspect)
{
    struct Case
    {
        int width, height;
    };
    for (Case aspect : {Case{1440, 1080}, Case{1280, 720}, Case{2520, 1080}})
    {
        SCOPED_TRACE(std::to_string(aspect.width) + "x" + std::to_string(aspect.height));
        started = false;
        ASSERT_TRUE(openRoom(aspect.width, aspect.height));
        engine::Rect band = TakePhoto::captureBand(world());
        engine::Rect frame = frameOnScreen();
        ASSERT_GT(band.height, 0);
        EXPECT_NEAR(frame.x, band.x, 0.5);
        EXPECT_NEAR(frame.y, band.y, 0.5);
        EXPECT_NEAR(frame.width, band.width, 0.5);
        EXPECT_NEAR(frame.height, band.height, 0.5);
    }
}

TEST_F(PhotoRoomFrame, APhotoHoldsNoFramePixelsThoughTheScreenShowsThem)
{
    ASSERT_TRUE(openRoom(1280, 720));
    engine::Image screen = world().system<engine::Renderer>()->captureScreen();
    engine::Image photo = takePhoto();
    ASSERT_EQ(play("press PhotoBG/4\nwait 2f\nexpect Viewfinder.Viewfinder.shown == true\n"), "");
    world().find("Viewfinder")->setActive(false);
    engine::Image withoutFrame = takePhoto();
    ASSERT_FALSE(photo.empty());
    ASSERT_EQ(photo.width, withoutFrame.width);
    ASSERT_EQ(photo.height, withoutFrame.height);

    // The brackets' squares at the band's four corners (she moves a little between the two photos, but
    // she stands in the middle). The screen shows the brackets there; the photo is what it is with the
    // frame taken away.
    engine::Rect band = TakePhoto::captureBand(world());
    const int top = screen.height - static_cast<int>(band.y + band.height);
    const int side = static_cast<int>(110.0f / 1080 * static_cast<float>(screen.height));
    int framed = 0;
    int leaked = 0;
    for (int cornerX : {0, photo.width - side})
        for (int cornerY : {0, photo.height - side})
            for (int y = cornerY; y < cornerY + side; ++y)
                for (int x = cornerX; x < cornerX + side; ++x)
                {
                    const std::uint8_t* shot = photo.pixel(x, y);
                    const std::uint8_t* bare = withoutFrame.pixel(x, y);
                    leaked += !std::equal(shot, shot + 4, bare);
                    framed += !std::equal(shot, shot + 4, screen.pixel(x, y + top));
                }
    EXPECT_EQ(leaked, 0) << "frame pixels in the photo";
    EXPECT_GT(framed, 4 * side) << "the screen shows the brackets";
}

} // namespace
