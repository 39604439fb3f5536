/*
 * Checks camera streams from two sources: a headless camera that cycles through picture files, and
 * the V4L2 camera run against a fake driver or no device. A test opens a stream, starts it and
 * calls latest(), which fetches the current picture and also moves the stream on, so the number of
 * calls matters. The fake driver is set up with one fault at a time before the device is built,
 * and the stream must then stop with one log line and no broken picture. The fixture points the
 * content root at the test pictures and restores it afterwards.
 */
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/platform/linux/V4l2Camera.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/services/DeviceCamera.h"
#include "fake_v4l2.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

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

// The blue picture is a JPEG, whose colours shift a little in compression, so limits are used and
// not exact values. The middle pixel is taken, which is (3, 1) in the 6 × 2 picture.
bool mostlyBlue(const engine::Image& image)
{
    const std::uint8_t* p = image.pixel(image.width / 2, image.height / 2);
    return p[2] > 200 && p[0] < 60 && p[1] < 60 && p[3] == 255;
}

// Exact values work here because PNG keeps colours unchanged; the fake driver's frames are held to
// the same test.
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
    // One row for each call of latest(): two calls show picture 1, two show picture 2, and the
    // fifth wraps round to the first file while the frame number goes on to 3.
    const Expected expected[] = {{8, 4, 1}, {8, 4, 1}, {6, 2, 2}, {6, 2, 2}, {8, 4, 3}};
    for (const Expected& e : expected)
    {
        // Called once per row, because a second call would move the stream on and throw the table
        // out of step.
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
    // At 1 fps a picture lasts 60 calls, so these all see the first one and the 61st, below, sees
    // the second. At 60 fps each call brings a new picture, and the two streams count separately.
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
    // The stream is already open and started, so the new angle has to reach it through the camera
    // and not just at open().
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
    // Both pictures are held by value, so fetching the second cannot change the first before they
    // are compared.
    const engine::Image first = stream->latest();
    const engine::Image second = stream->latest();
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 180);
    EXPECT_EQ(second.width, 320);
    EXPECT_NE(first.rgba, second.rgba);
}

TEST(V4l2Camera, WithoutADeviceNothingIsDelivered)
{
    // Skips before the echo is turned off: this test has no fixture to turn it on again, and the
    // skip leaves the function at once.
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

namespace
{

/// Updates the stream's picture until `done` holds, for at most two seconds of wall time; whether it did.
template <typename Done> bool within2s(engine::CameraStream& stream, Done done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
    {
        // The stream's picture and state are brought up to date here, so `done` is tested only
        // after a fetch. The pause below gives the driver side time to deliver.
        stream.latest();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// One fault for the table-driven test: `lie` changes a fresh driver before the device is built
// from it, and the other fields say what must follow.
struct LyingDriver
{
    const char* label;
    /// What the driver does wrong.
    void (*lie)(fake_v4l2::Driver&);
    /// The one error line expected.
    const char* logLine;
    /// Whether the device was taken at all (frames may have been dequeued before the fault).
    bool opened;
};

} // namespace

TEST_F(Camera, V4l2DeliversTheDriversFramesAsRgba)
{
    auto device = std::make_shared<fake_v4l2::Device>(fake_v4l2::Driver{});
    auto stream = engine::createV4l2Camera(device)->open(1024, 600, 30);
    log::Capture capture;
    stream->start();
    // The stream was opened for 1024 × 600, yet the checks below expect 64 × 32: the size comes
    // from what the driver delivers, not from the request.
    ASSERT_TRUE(within2s(*stream, [&] { return stream->frameNumber() >= 3; }));
    const engine::Image& frame = stream->latest();
    EXPECT_TRUE(stream->isPlaying());
    EXPECT_EQ(frame.width, 64);
    EXPECT_EQ(frame.height, 32);
    EXPECT_TRUE(red(frame));
    stream->stop();
    EXPECT_FALSE(stream->isPlaying());
    EXPECT_TRUE(capture.contains("/dev/video0 delivers 64x32"));
}

TEST_F(Camera, V4l2StopsOnADriverThatLiesOrVanishes)
{
    // A frame of 64 × 32 pixels at 3 bytes each is 6144 bytes, so the doubled value reports 12288.
    // Faults in the frame size, line pitch or buffers must be refused before any frame is
    // dequeued; a bad index, a bad byte count or a vanished device shows up only once capture is
    // running.
    const LyingDriver cases[] = {
        {"a buffer index never handed out", [](fake_v4l2::Driver& d) { d.badIndex = 99; },
         "the device returned buffer 99 of 4", true},
        {"more bytes than the buffer", [](fake_v4l2::Driver& d) { d.badBytesUsed = 64 * 3 * 32 * 2; },
         "filled 12288 bytes of a 6144-byte", true},
        {"less than a frame", [](fake_v4l2::Driver& d) { d.badBytesUsed = 100; }, "filled 100 bytes", true},
        {"a 65535x65535 frame", [](fake_v4l2::Driver& d) { d.width = d.height = 65535; },
         "reports a 65535x65535 frame", false},
        {"a zero line pitch", [](fake_v4l2::Driver& d) { d.pitch = 0; }, "reports a line pitch of 0 bytes",
         false},
        {"a huge line pitch", [](fake_v4l2::Driver& d) { d.pitch = 0xFFFFFFF0u; },
         "reports a line pitch of 4294967280 bytes", false},
        {"buffers smaller than a frame", [](fake_v4l2::Driver& d) { d.bufferLength = 100; },
         "reports buffer 0 of 100 bytes", false},
        {"thousands of buffers", [](fake_v4l2::Driver& d) { d.buffers = 5000; }, "reports 5000 buffers",
         false},
        {"a device that vanishes", [](fake_v4l2::Driver& d) { d.vanishAfter = 3; },
         "capture stopped: No such device", true},
    };
    for (const LyingDriver& c : cases)
    {
        SCOPED_TRACE(c.label);
        fake_v4l2::Driver driver;
        c.lie(driver);
        auto device = std::make_shared<fake_v4l2::Device>(driver);
        auto stream = engine::createV4l2Camera(device)->open(1024, 600, 30);
        log::Capture capture;
        stream->start();
        EXPECT_TRUE(within2s(*stream, [&] { return !stream->isPlaying(); }));
        // Exactly one line, although latest() may be called again after the fault, so the stream
        // must not repeat its complaint.
        EXPECT_EQ(capture.count(c.logLine), 1) << (capture.lines().empty() ? "" : capture.lines()[0].text);
        EXPECT_EQ(device->dequeued() > 0, c.opened);
        EXPECT_EQ(capture.contains("Camera: no camera found"), !c.opened);
        const engine::Image& latest = stream->latest();
        // A stream that fails may keep an earlier good picture or have none, but a partly filled
        // or wrongly sized one must never show.
        EXPECT_TRUE(latest.empty() || (latest.width == 64 && latest.height == 32 && red(latest)));
        stream->stop();
    }
}
