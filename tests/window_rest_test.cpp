// The frame loop at rest: while the window is hidden or minimised the game draws nothing, lets no game
// time pass (the splash's timer, a drag or the idle hint do not run on) and pauses its sound; shown
// again it goes on where it was. The window events come through the window's own event pump.
#include "app/App.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/services/Audio.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;
using namespace engine;

constexpr float kFrame = 1.0f / 60;

void windowEvent(SDL_WindowEventID id)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

class WindowRest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("ravlo_rest_" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        setContentRoot(RAVLO_SOURCE_DIR);
        AppOptions options;
        options.headless = true;
        options.width = 320;
        options.height = 180;
        app = std::make_unique<App>(options);
        ASSERT_TRUE(app->ok());
        ASSERT_TRUE(app->startFirstScene());
        for (int i = 0; i < 30; ++i)
            app->frame(kFrame);
    }

    void TearDown() override
    {
        app.reset();
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(home);
    }

    fs::path home;
    std::unique_ptr<App> app;
};

TEST_F(WindowRest, NothingRunsWhileHiddenAndTheGameGoesOnWhereItWasWhenShown)
{
    struct Case
    {
        SDL_WindowEventID hide, show;
    };
    const Case cases[] = {
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
        {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN},
        {SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_MAXIMIZED},
        {SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_EXPOSED},
    };
    World& world = app->world();
    AudioDevice& audio = *world.service<AudioDevice>();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.hide) + " then " + std::to_string(c.show));
        const double time = world.time();
        const long long frames = world.frameCount();
        ASSERT_FALSE(audio.paused());

        windowEvent(c.hide);
        // Ten seconds' worth of long frames: the splash would have handed over to the chooser long ago.
        for (int i = 0; i < 100; ++i)
            app->frame(0.1f);
        EXPECT_EQ(world.time(), time) << "no game time passes";
        EXPECT_EQ(world.frameCount(), frames) << "nothing is stepped or drawn";
        EXPECT_EQ(world.sceneName(), "Splash");
        EXPECT_TRUE(audio.paused()) << "music and sounds wait";

        windowEvent(c.show);
        app->frame(kFrame);
        EXPECT_FALSE(audio.paused());
        EXPECT_FLOAT_EQ(static_cast<float>(world.time() - time), kFrame) << "on from where it was";
        EXPECT_EQ(world.frameCount(), frames + 1);
    }
}

TEST_F(WindowRest, TheLoopWaitsForEventsWhileHiddenAndStillQuits)
{
    const double time = app->world().time();
    windowEvent(SDL_WINDOWEVENT_MINIMIZED);
    app->frame(kFrame);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(app->runLoop(), 0) << "the quit reaches a hidden game";
    EXPECT_EQ(app->world().time(), time);
}

} // namespace
