// Which renderer draws the window, from the names the renderer reports, and the frame pacing the
// software renderer needs, on a clock the test moves by hand.
#include "app/App.h"
#include "engine/core/FramePacer.h"
#include "engine/platform/sdl/RendererChoice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;
using namespace std::chrono_literals;

// The software names count wherever they stand inside the renderer's name, so "zink (llvmpipe
// (...))" is software, but a bare "LLVM" must not count, since the AMD card's name holds "LLVM
// 15.0.6" too.
TEST(RendererChoice, SoftwareOnlyWhereOpenGlRunsOnTheCpuOrWhenAskedFor)
{
    struct Case
    {
        RendererRequest request;
        const char* driver;
        const char* glRenderer;
        bool software;
    };
    // Auto looks at the driver as well as the name: llvmpipe under "vulkan" stays false, and an
    // empty name is taken as hardware. The last two rows show a forced request winning over what
    // the name says.
    const Case cases[] = {
        {RendererRequest::Auto, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {RendererRequest::Auto, "opengles2", "softpipe", true},
        {RendererRequest::Auto, "opengl", "Mesa X11 Software Rasterizer", true},
        {RendererRequest::Auto, "opengl", "zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},
        {RendererRequest::Auto, "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {RendererRequest::Auto, "opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49)", false},
        {RendererRequest::Auto, "opengl", "NVIDIA GeForce GTX 1050/PCIe/SSE2", false},
        {RendererRequest::Auto, "opengl", "", false},
        {RendererRequest::Auto, "vulkan", "llvmpipe", false},
        {RendererRequest::OpenGl, "opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", false},
        {RendererRequest::Software, "opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.driver) + " / " + c.glRenderer);
        EXPECT_EQ(choosesSoftwareRenderer(c.request, c.driver, c.glRenderer), c.software);
    }
}

// The last argument is the pacing in Hz, and 0 leaves the pacing part out. An empty OpenGL name
// leaves out the words that would quote it.
TEST(RendererChoice, TheLogLineSaysWhatDrawsWhyAndThePacing)
{
    EXPECT_EQ(
        rendererChoiceLine(ChoiceBasis::Tried, "software", "llvmpipe (LLVM 15.0.6, 256 bits)", 60),
        "renderer: software (chosen; the OpenGL here is llvmpipe (LLVM 15.0.6, 256 bits)), frames paced "
        "at 60 Hz");
    EXPECT_EQ(rendererChoiceLine(ChoiceBasis::Asked, "opengl", "NVIDIA GeForce GTX 1050", 0),
              "renderer: opengl (asked for; OpenGL by NVIDIA GeForce GTX 1050)");
    EXPECT_EQ(rendererChoiceLine(ChoiceBasis::Asked, "software", "", 75),
              "renderer: software (asked for), frames paced at 75 Hz");
    EXPECT_EQ(rendererChoiceLine(ChoiceBasis::Remembered, "software", "", 60),
              "renderer: software (remembered; the OpenGL here ran on the CPU), frames paced at 60 Hz");
    EXPECT_EQ(rendererChoiceLine(ChoiceBasis::Remembered, "opengl", "Mesa Intel(R) UHD Graphics 620", 0),
              "renderer: opengl (remembered; OpenGL by Mesa Intel(R) UHD Graphics 620)");
    EXPECT_EQ(rendererChoiceLine(ChoiceBasis::NoGraphicsDevice, "software", "", 60),
              "renderer: software (chosen; no graphics device here, so OpenGL would run on the CPU), frames "
              "paced at 60 Hz");
}

TEST(FramePacer, FramesStartOnePeriodApartAndALateFrameBringsNoBurst)
{
    // Every time is passed in as an offset from t0, so the test neither sleeps nor reads a clock.
    const FramePacer::Clock::time_point t0{};
    // Each call moves the pacer's beat on, so the expectations below hold only in this order.
    FramePacer pacer(10ms, t0);
    EXPECT_EQ(pacer.nextStart(t0 + 3ms), t0 + 10ms) << "a quick frame waits for the beat";
    EXPECT_EQ(pacer.nextStart(t0 + 19ms), t0 + 20ms);
    EXPECT_EQ(pacer.nextStart(t0 + 20ms), t0 + 30ms) << "ending on the beat waits a whole period";
    // The start due was 40 ms, 15 ms ago, so the frame starts now and the beat is set anew from 55
    // ms.
    EXPECT_EQ(pacer.nextStart(t0 + 55ms), t0 + 55ms) << "a late frame: the next starts at once";
    // The next start is 55 + 10 = 65 ms, not 60 ms on the old beat, and the missed 40 and 50 ms
    // are never made up.
    EXPECT_EQ(pacer.nextStart(t0 + 57ms), t0 + 65ms) << "and the beat goes on from there, no catching up";
    EXPECT_EQ(pacer.nextStart(t0 + 2s), t0 + 2s) << "after a long rest (a hidden window) too";
}

TEST(FramePacer, ThePeriodIsTheDisplaysRefreshOr60Hz)
{
    // A rate of 0, which SDL gives when it doesn't know the refresh rate, falls back to 60 Hz.
    EXPECT_EQ(refreshPeriod(60), refreshPeriod(0));
    // A sixtieth of a second is no whole number of nanoseconds, so a nanosecond of rounding is
    // allowed.
    EXPECT_NEAR(std::chrono::duration<double>(refreshPeriod(60)).count(), 1.0 / 60, 1e-9);
    EXPECT_NEAR(std::chrono::duration<double>(refreshPeriod(144)).count(), 1.0 / 144, 1e-9);
}

TEST(RendererChoice, TheOptionNamesTheRendererOrIsRefused)
{
    auto parse = [](std::vector<const char*> args, std::string& error)
    {
        // The program's name goes first, as in a real argv, and the count is taken after it is
        // added.
        args.insert(args.begin(), "ravlo");
        return parseAppOptions(static_cast<int>(args.size()), args.data(), error);
    };
    std::string error;
    EXPECT_EQ(parse({}, error)->renderer, RendererRequest::Auto);
    EXPECT_EQ(parse({"--renderer=gl"}, error)->renderer, RendererRequest::OpenGl);
    EXPECT_EQ(parse({"--renderer", "software"}, error)->renderer, RendererRequest::Software);
    EXPECT_EQ(parse({"--renderer=auto"}, error)->renderer, RendererRequest::Auto);
    // The option's word is "gl"; the driver's own name "opengl" is refused, with the wrong word
    // quoted in the message.
    EXPECT_FALSE(parse({"--renderer=opengl"}, error));
    EXPECT_NE(error.find("--renderer wants auto, gl or software, not 'opengl'"), std::string::npos) << error;
    // A missing value has a message of its own, apart from that for a wrong one.
    EXPECT_FALSE(parse({"--renderer"}, error));
    EXPECT_NE(error.find("--renderer needs auto, gl or software"), std::string::npos) << error;
}

} // namespace
