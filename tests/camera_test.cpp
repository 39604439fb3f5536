#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/platform/linux/V4l2Camera.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/services/DeviceCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
namespace log = engine::log;

namespace
{

/// The fixture tree holds data/camera_test: 1_red.png (8 × 4), 2_blue.jpg (6 × 2) and a text file.
class Camera : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        engine::setContentRoot(fs::path(RAVLO_SOURCE_DIR) / "tests" / "fixtures");
        log::setEcho(false);
    }
    void TearDown() override
    {
        log::setEcho(true);
        engine::setContentRoot(RAVLO_SOURCE_DIR);
    }
};

bool mostlyBlue(const engine::Image& image)
{
    const std::uint8_t* p = image.pixel(image.width / 2, image.height / 2);
    return p[2] > 200 && p[0] < 60 && p[1] < 60 && p[3] == 255;
}

bool red(const engine::Image& image)
{
    const std::uint8_t* p = image.pixel(0, 0);
    return p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255;
}

} // namespace

TEST_F(Camera, HeadlessFramesCycleAtTheStreamRate)
{
    engine::HeadlessCamera camera(engine::createSdlImageCodec());
    camera.setFrames("camera_test");
    auto stream = camera.open(1024, 600, 30); // 30 fps: a new picture every second game frame
    EXPECT_TRUE(stream->latest().empty()) << "nothing before start";
    EXPECT_EQ(stream->frameNumber(), 0);
    stream->start();
    EXPECT_TRUE(stream->isPlaying());

    struct Expected
    {
        int width, height;
        long frameNumber;
    };
    const Expected expected[] = {{8, 4, 1}, {8, 4, 1}, {6, 2, 2}, {6, 2, 2}, {8, 4, 3}};
    for (const Expected& e : expected)
    {
        const engine::Image& image = stream->latest();
        ASSERT_EQ(image.width, e.width);
        ASSERT_EQ(image.height, e.height);
        ASSERT_EQ(image.rgba.size(), static_cast<size_t>(e.width * e.height * 4));
        EXPECT_EQ(stream->frameNumber(), e.frameNumber);
        EXPECT_TRUE(e.width == 8 ? red(image) : mostlyBlue(image));
    }

    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_EQ(stream->latest().width, 8) << "a stopped stream keeps its last picture";
    EXPECT_EQ(stream->frameNumber(), 3);

    auto everyCall = camera.open(64, 64, 60);
    auto slow = camera.open(64, 64, 1);
    everyCall->start();
    slow->start();
    EXPECT_EQ(everyCall->latest().width, 8);
    EXPECT_EQ(everyCall->latest().width, 6);
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(slow->latest().width, 8);
    EXPECT_EQ(slow->latest().width, 6);
}

TEST_F(Camera, HeadlessRotationAndNoneReachOpenStreams)
{
    engine::HeadlessCamera camera(engine::createSdlImageCodec());
    camera.setFrames("camera_test");
    auto stream = camera.open(1024, 600, 30);
    stream->start();
    EXPECT_EQ(stream->rotationAngle(), 0);
    camera.setRotation(90);
    EXPECT_EQ(stream->rotationAngle(), 90);
    EXPECT_FALSE(stream->latest().empty());

    camera.setNone();
    EXPECT_TRUE(stream->latest().empty());
    EXPECT_FALSE(stream->isPlaying());

    log::Capture capture;
    auto none = camera.open(1024, 600, 30);
    none->start();
    EXPECT_TRUE(none->latest().empty());
    EXPECT_EQ(none->frameNumber(), 0);
    EXPECT_EQ(capture.count("Camera: no camera found"), 1);
}

TEST_F(Camera, HeadlessMissingFolderMeansNoCamera)
{
    engine::HeadlessCamera camera(engine::createSdlImageCodec());
    log::Capture capture;
    camera.setFrames("no_such_folder");
    EXPECT_TRUE(capture.contains("no_such_folder"));
    camera.setFrames("../camera_test");
    auto stream = camera.open(320, 180, 30);
    stream->start();
    EXPECT_TRUE(stream->latest().empty());
}

TEST_F(Camera, ShippedFramesForHeadlessRuns)
{
    engine::setContentRoot(RAVLO_SOURCE_DIR);
    engine::HeadlessCamera camera(engine::createSdlImageCodec());
    camera.setFrames("camera_frames");
    auto stream = camera.open(1024, 600, 60);
    stream->start();
    const engine::Image first = stream->latest();
    const engine::Image second = stream->latest();
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 180);
    EXPECT_EQ(second.width, 320);
    EXPECT_NE(first.rgba, second.rgba);
}

TEST(V4l2Camera, WithoutADeviceNothingIsDelivered)
{
    for (int i = 0; i < 10; ++i)
        if (fs::exists("/dev/video" + std::to_string(i)))
            GTEST_SKIP() << "a video device is present";
    log::setEcho(false);
    log::Capture capture;
    auto camera = engine::createV4l2Camera();
    auto stream = camera->open(1024, 600, 30);
    ASSERT_NE(stream, nullptr);
    stream->start();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_TRUE(stream->latest().empty());
    EXPECT_EQ(stream->frameNumber(), 0);
    EXPECT_EQ(stream->rotationAngle(), 0);
    stream->stop();
    EXPECT_EQ(capture.count("Camera: no camera found"), 1);
    log::setEcho(true);
}
