// The desktop release: the remembered window (file round trip, damaged files, command line on top),
// the game's part of a resized window, and the parent's music and sound switches (held press,
// what plays afterwards, and the state after a restart).
#include "Scripts/AudioController.h"
#include "Scripts/SettingsToggle.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/platform/linux/FilePreferenceStore.h"
#include "engine/platform/linux/WindowSettings.h"
#include "engine/platform/sdl/Window.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <unistd.h>

using namespace engine;
namespace fs = std::filesystem;

namespace
{

// Returns an empty path on failure, because the fatal gtest checks cannot be used in a function
// that returns a value. Callers that depend on the folder check for that.
fs::path makeTempFolder(const char* name)
{
    std::string pattern = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data()))
        return {};
    return pattern;
}

void writeText(const fs::path& file, const std::string& text)
{
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Compares all six fields, so a setting lost on the way through the file is noticed.
bool sameState(const WindowState& a, const WindowState& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
           a.fullscreen == b.fullscreen && a.display == b.display;
}

// Each test gets its own folder and an empty log history, so an error found in the log was caused
// by that test.
class WindowSettingsFile : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = makeTempFolder("ravlo-window");
        ASSERT_FALSE(folder.empty());
        file = folder / "window.json";
        log::clearHistory();
        log::setEcho(false);
    }
    void TearDown() override
    {
        log::setEcho(true);
        fs::remove_all(folder);
    }
    static bool loggedError()
    {
        // Looks through the history since it was last cleared. Lines not marked as errors do not
        // count.
        for (const log::Line& line : log::history())
            if (line.error)
                return true;
        return false;
    }

    fs::path folder;
    fs::path file;
};

TEST_F(WindowSettingsFile, RoundTripsAndRewritesWholeWithoutLeftovers)
{
    const WindowState first{120, 80, 1024, 768, false};
    // Differs from the first state in every field, so a value left from the first save would show.
    const WindowState second{0, 0, 3840, 2160, true, 1};
    ASSERT_TRUE(saveWindowSettings(file, first));
    std::optional<WindowState> read = loadWindowSettings(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameState(*read, first));

    ASSERT_TRUE(saveWindowSettings(file, second));
    read = loadWindowSettings(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameState(*read, second));
    // A save that works through a temporary file must have renamed or removed it, which leaves the
    // settings file alone in the folder.
    int files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
        ++files;
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
    EXPECT_FALSE(loggedError());
}

TEST_F(WindowSettingsFile, AMissingFileIsQuietAndADamagedOneIsReportedAndUnused)
{
    EXPECT_FALSE(loadWindowSettings(file));
    EXPECT_FALSE(loggedError()) << "a first run is not an error";

    // Each text breaks one rule: valid JSON, an object at the top, all five basic fields present,
    // the right type for each, a size that is neither tiny nor huge, a position that fits an
    // integer, and a display that is a number not below zero.
    const char* damaged[] = {
        "",
        "{\"x\": 10, \"y\": 10, \"width\": 1280",
        "[1, 2, 3]",
        "{\"x\": 10, \"y\": 10, \"width\": 1280, \"height\": 720}",
        "{\"x\": 10, \"y\": 10, \"width\": 1280, \"height\": 720, \"fullscreen\": 1}",
        "{\"x\": 10, \"y\": 10, \"width\": \"1280\", \"height\": 720, \"fullscreen\": false}",
        "{\"x\": 10, \"y\": 10, \"width\": 40, \"height\": 720, \"fullscreen\": false}",
        "{\"x\": 10, \"y\": 10, \"width\": 1280, \"height\": 99999, \"fullscreen\": false}",
        "{\"x\": 1e30, \"y\": 10, \"width\": 1280, \"height\": 720, \"fullscreen\": false}",
        "\xff\xfe garbage",
        "{\"x\": 10, \"y\": 10, \"width\": 1280, \"height\": 720, \"fullscreen\": false, \"display\": -1}",
        "{\"x\": 10, \"y\": 10, \"width\": 1280, \"height\": 720, \"fullscreen\": false, \"display\": \"1\"}",
    };
    for (const char* text : damaged)
    {
        writeText(file, text);
        // Cleared for every text, so that each one has to cause its own error and cannot pass on
        // the error of the one before.
        log::clearHistory();
        EXPECT_FALSE(loadWindowSettings(file)) << text;
        EXPECT_TRUE(loggedError()) << text;
    }
    ASSERT_TRUE(saveWindowSettings(file, {5, 6, 800, 600, false}));
    EXPECT_TRUE(loadWindowSettings(file)) << "the next save replaces a damaged file";

    // The display is the one field that may be missing, and it then reads as 0. A missing
    // "fullscreen" is refused, as the list above shows.
    writeText(file, "{\"x\": 10, \"y\": 20, \"width\": 1280, \"height\": 720, \"fullscreen\": false}");
    std::optional<WindowState> older = loadWindowSettings(file);
    ASSERT_TRUE(older) << "a file from before the display was kept";
    EXPECT_TRUE(sameState(*older, {10, 20, 1280, 720, false, 0}));
}

TEST_F(WindowSettingsFile, AFailedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(saveWindowSettings(file, {1, 2, 800, 600, false}));
    // Takes the name that a save in this process uses for its temporary file, the target plus
    // ".tmp-" and the process id. A directory with something in it can be neither opened for
    // writing nor simply removed, so the save fails before it reaches the real file. If the naming
    // in the save changes, this line has to change with it.
    fs::path blocker = file;
    blocker += ".tmp-" + std::to_string(::getpid());
    fs::create_directories(blocker / "in-the-way");
    log::clearHistory();
    EXPECT_FALSE(saveWindowSettings(file, {3, 4, 1920, 1080, true}));
    EXPECT_TRUE(loggedError());
    std::optional<WindowState> read = loadWindowSettings(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(sameState(*read, {1, 2, 800, 600, false}));
}

// The position comes from the remembered window in all four cases. Size and full screen come from
// the command line when they were asked for. Asking for a size alone also ends a remembered full
// screen, while asking for full screen alone keeps the remembered size for the return to a window.
TEST(RememberedWindow, TheCommandLineGoesOnTopOfTheRememberedWindow)
{
    const WindowState remembered{300, 200, 1600, 900, true};
    struct Case
    {
        const char* what;
        bool sizeRequested;
        bool fullscreenRequested;
        int width, height;
        bool fullscreen;
    } cases[] = {
        {"nothing asked: the remembered window", false, false, 1600, 900, true},
        {"--window: that size, windowed", true, false, 1024, 768, false},
        {"--fullscreen: remembered size underneath", false, true, 1600, 900, true},
        {"--window and --fullscreen", true, true, 1024, 768, true},
    };
    WindowOptions requested;
    // The size is filled in for all cases, also where it was not asked for. The flag has to
    // decide: in the first case 1024x768 is ignored and the result is 1600x900.
    requested.width = 1024;
    requested.height = 768;
    for (const Case& c : cases)
    {
        requested.fullscreen = c.fullscreenRequested;
        WindowOptions opened =
            rememberedWindow(requested, remembered, c.sizeRequested, c.fullscreenRequested);
        EXPECT_EQ(opened.width, c.width) << c.what;
        EXPECT_EQ(opened.height, c.height) << c.what;
        EXPECT_EQ(opened.fullscreen, c.fullscreen) << c.what;
        EXPECT_EQ(opened.x, 300) << c.what;
        EXPECT_EQ(opened.y, 200) << c.what;
    }
    EXPECT_EQ(rememberedWindow(requested, WindowState{0, 0, 800, 600, false, 2}, false, false).display, 2)
        << "the window goes back to its display";
    // With nothing remembered the requested size is used even though the flags are false.
    WindowOptions fresh = rememberedWindow(requested, std::nullopt, false, false);
    EXPECT_EQ(fresh.width, 1024);
    EXPECT_EQ(fresh.x, -1) << "without a remembered window the desktop places it";
}

TEST_F(WindowSettingsFile, TenLaunchesInARowOpenWhereTheFirstOneClosed)
{
    // A window manager puts the frame where the window is opened and reports the window's own area
    // inside it; the game remembers its place at every close and opens there at the next start.
    for (FrameBorders borders : {FrameBorders{0, 0}, FrameBorders{37, 4}})
    {
        SCOPED_TRACE(std::to_string(borders.top) + " px title bar");
        ASSERT_TRUE(saveWindowSettings(file, {200, 150, 1280, 720, false}));
        for (int launch = 1; launch <= 10; ++launch)
        {
            WindowOptions opened = rememberedWindow({}, loadWindowSettings(file), false, false);
            EXPECT_EQ(opened.x, 200) << "launch " << launch;
            EXPECT_EQ(opened.y, 150) << "launch " << launch;
            // Plays the window manager: the reported area lies inside the frame by the width of
            // the borders. `framePlace` has to take the same borders off again before saving. If
            // it did not, a border of 37 pixels would put the second launch 37 pixels off and the
            // tenth 333.
            const WindowState area{opened.x + borders.left, opened.y + borders.top, opened.width,
                                   opened.height};
            ASSERT_TRUE(saveWindowSettings(file, framePlace(area, borders)));
        }
    }
}

TEST(Letterbox, KeepsTheLaidOutAspectCentredInAnyDrawable)
{
    // In 1920x1080 an aspect of 4:3 gives a width of 1440 and margins of 480 / 2 = 240. An aspect
    // of 21:9 gives a height of 822.86, rounded to 823, and the 257 rows left over put the top at
    // 128, rounded down. A drawable of 1281x720 is one pixel too wide for 16:9 and is filled
    // anyway, without a sliver at the side. An aspect of 0 means there is none to keep, so the
    // whole drawable is used.
    struct Case
    {
        Screen drawable;
        float aspect;
        PixelRect expected;
    } cases[] = {
        {{1920, 1080}, 16.0f / 9, {0, 0, 1920, 1080}},  {{1920, 1080}, 4.0f / 3, {240, 0, 1440, 1080}},
        {{1920, 1080}, 21.0f / 9, {0, 128, 1920, 823}}, {{800, 600}, 16.0f / 9, {0, 75, 800, 450}},
        {{3840, 2160}, 16.0f / 9, {0, 0, 3840, 2160}},  {{1281, 720}, 16.0f / 9, {0, 0, 1281, 720}},
        {{1920, 1080}, 0, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases)
    {
        PixelRect got = letterbox(c.drawable, c.aspect);
        EXPECT_EQ(got.x, c.expected.x) << c.drawable.width << "x" << c.drawable.height << " @ " << c.aspect;
        EXPECT_EQ(got.y, c.expected.y) << c.drawable.width << "x" << c.drawable.height << " @ " << c.aspect;
        EXPECT_EQ(got.width, c.expected.width) << c.drawable.width << "x" << c.drawable.height;
        EXPECT_EQ(got.height, c.expected.height) << c.drawable.width << "x" << c.drawable.height;
    }
}

/// A real (dummy-driver) window that the test resizes like a user would.
class ResizedWindow : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Has to be set before the window is created, since SDL picks its video driver when video
        // starts. The dummy driver needs no display, and the override priority beats a driver
        // named in the environment.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
        window = Window::create({.width = 1280, .height = 720, .vsync = false});
        ASSERT_NE(window, nullptr);
        // Finds the SDL window behind the engine's window by trying ids, and takes the first that
        // is not hidden. SDL does not reuse ids within a run, so windows of earlier tests push the
        // number up and the search goes well beyond 1.
        for (Uint32 id = 1; id < 4096 && !sdlWindow; ++id)
            if (SDL_Window* candidate = SDL_GetWindowFromID(id);
                candidate && !(SDL_GetWindowFlags(candidate) & SDL_WINDOW_HIDDEN))
                sdlWindow = candidate;
        ASSERT_NE(sdlWindow, nullptr);
        world = std::make_unique<World>();
        world->setBuildOrder({"Room"});
        // The scene itself stays empty; reporting success is enough for the load below.
        world->setSceneBuilder([](World&, const std::string&) { return true; });
        renderer = &world->addSystem(std::make_unique<Renderer>(window->renderDevice()));
        GameObject* eye = world->createObject("Main Camera");
        eye->setTag("MainCamera");
        // The camera is made before the scene is loaded and would otherwise be removed by that
        // load.
        eye->dontDestroyOnLoad();
        eye->transform().setPosition({0, 0, -10});
        Camera* camera = eye->addComponent<Camera>();
        // Half the visible height in world units. The picture is thus 10 units high, and 720
        // pixels give the 72 pixels per unit that the resize test expects.
        camera->orthographicSize = 5;
        camera->background = {1, 0, 0, 1};
        ASSERT_TRUE(world->loadSceneNow("Room"));
        frame();
    }
    void TearDown() override
    {
        // The world goes first, because its renderer was built on the render device of the window.
        world.reset();
        window.reset();
    }

    // Events are read before the step, so a resize or a click made before this call takes effect
    // in the same frame.
    void frame()
    {
        window->pollEvents(*world);
        world->step(1.0f / 60);
    }

    void resize(int width, int height)
    {
        SDL_SetWindowSize(sdlWindow, width, height);
        frame();
    }

    /// The colour the window shows at a window pixel (origin top-left).
    SDL_Color shownAt(int x, int y)
    {
        SDL_Surface* surface = SDL_GetWindowSurface(sdlWindow);
        SDL_Color colour{0, 0, 0, 0};
        // Without a surface, or for a pixel beyond its right or lower edge, the result is black
        // with alpha 0. The coordinates must not be negative.
        if (!surface || x >= surface->w || y >= surface->h)
            return colour;
        Uint32 pixel = 0;
        SDL_LockSurface(surface);
        // Copies as many bytes as the format has per pixel, which may be fewer than four, and
        // avoids reading through a pointer that may not be aligned.
        std::memcpy(&pixel,
                    static_cast<const Uint8*>(surface->pixels) + y * surface->pitch +
                        x * surface->format->BytesPerPixel,
                    surface->format->BytesPerPixel);
        SDL_UnlockSurface(surface);
        SDL_GetRGBA(pixel, surface->format, &colour.r, &colour.g, &colour.b, &colour.a);
        return colour;
    }

    // Declared before the world, so it is also destroyed after the world when `TearDown` has not
    // cleared both.
    std::unique_ptr<Window> window;
    SDL_Window* sdlWindow = nullptr;
    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
};

TEST_F(ResizedWindow, LeavingFullScreenReturnsToTheWindowedSizeAndPlace)
{
    resize(1024, 600);
    // Taken in windowed mode and compared at the end, so place, size and display must all return,
    // not just the size that SDL reports.
    const WindowState before = window->state();
    window->setFullscreen(true);
    frame();
    EXPECT_TRUE(window->fullscreen());
    EXPECT_TRUE(window->state().fullscreen);
    EXPECT_EQ(window->state().width, 1024) << "the windowed size is kept underneath";
    window->setFullscreen(false);
    frame();
    int width = 0, height = 0;
    SDL_GetWindowSize(sdlWindow, &width, &height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 600);
    EXPECT_TRUE(sameState(window->state(), before));
}

TEST(WindowIcon, AnUnreadableIconIsLoggedAndTheWindowStillOpens)
{
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    // The file exists and can be opened but holds no picture, so it is the decoding that fails.
    const fs::path icon = makeTempFolder("ravlo-icon") / "icon.png";
    writeText(icon, "not a picture");
    log::Capture capture;
    auto window = Window::create({.width = 640, .height = 480, .vsync = false});
    ASSERT_NE(window, nullptr);
    window->setIcon(icon);
    EXPECT_EQ(capture.count("window icon " + icon.string() + " could not be read"), 1);
    window.reset();
    fs::remove_all(icon.parent_path());
}

TEST_F(ResizedWindow, FollowsAResizeInTheNextFrameAndKeepsTheNearestSupportedShapeBeyondThem)
{
    // The starting window is 16:9, a shape between the two limits, and the game fills it
    // completely.
    PixelRect whole = window->viewport();
    EXPECT_EQ(whole.width, 1280);
    EXPECT_EQ(whole.height, 720);
    EXPECT_FLOAT_EQ(renderer->pixelsPerUnit(), 72);

    // Between 4:3 and 21:9 the game fills the window; beyond them the nearer limit is kept and
    // centred. 960x960 leaves 960 * 3 / 4 = 720 rows with 120 above. 540x960 leaves 405 rows, and
    // half of the remaining 555 is rounded down to 277. 1920x540 leaves 540 * 21 / 9 = 1260
    // columns with 330 on each side.
    struct Case
    {
        int width, height;
        PixelRect expected;
    } cases[] = {
        {1440, 1080, {0, 0, 1440, 1080}},                                 // 4:3 and 21:9 fill the window
        {2520, 1080, {0, 0, 2520, 1080}}, {960, 960, {0, 120, 960, 720}}, // narrower than 4:3: 4:3, centred
        {540, 960, {0, 277, 540, 405}},                                   // portrait
        {1920, 540, {330, 0, 1260, 540}},                                 // wider than 21:9: 21:9, centred
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        resize(c.width, c.height);
        PixelRect got = window->viewport();
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y);
        EXPECT_EQ(got.width, c.expected.width);
        EXPECT_EQ(got.height, c.expected.height);
        EXPECT_EQ(world->screen().width, c.expected.width) << "the game sees its part of the window";
        EXPECT_EQ(world->screen().height, c.expected.height);
    }

    // The loop ended on a wide window, so the square one is set again: the game lies in rows 120
    // to 839.
    resize(960, 960);
    // The picture height is 720 again, and divided by 10 units it gives 72. Counting the whole
    // window would give 96.
    EXPECT_FLOAT_EQ(renderer->pixelsPerUnit(), 72) << "sprites are rasterised for the game's part";
    Image game = renderer->captureScreen();
    EXPECT_EQ(game.width, 960);
    EXPECT_EQ(game.height, 720) << "captures hold the game, not what is around it";
    // Row 60 lies in the strip above the game and row 480 in its middle. The scene draws nothing,
    // so the camera's red shows in both.
    SDL_Color around = shownAt(480, 60);
    SDL_Color inside = shownAt(480, 480);
    EXPECT_EQ(around.r, 255) << "the camera's background colour is around the game";
    EXPECT_EQ(around.g, 0);
    EXPECT_EQ(inside.r, 255);

    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    // SDL events carry the id of their window, so the made-up click names the one under test.
    click.button.windowID = SDL_GetWindowID(sdlWindow);
    click.button.x = 480;
    // The game's lower edge is at 120 + 720 = 840 in the window, and the click is 40 above it.
    // Window rows count down from the top while the game's input counts up from its lower left
    // corner, so 800 here must arrive as 40.
    click.button.y = 120 + 720 - 40;
    SDL_PushEvent(&click);
    frame();
    // A left mouse press arrives as one touch. The check is fatal because the lines below read
    // touch 0.
    ASSERT_EQ(world->input().touchCount(), 1);
    EXPECT_FLOAT_EQ(world->input().touch(0).position.x, 480);
    EXPECT_FLOAT_EQ(world->input().touch(0).position.y, 40) << "input counts from the game's corner";
}

// The music and sound switches.

AudioClip clipNamed(const std::string& name)
{
    // A name and a length without samples will do, as the tests ask the headless device which clip
    // was played and not what it sounded like.
    auto data = std::make_shared<AudioClipData>();
    data->name = name;
    data->length = 1;
    return data;
}

SpriteRef pictureNamed(const std::string& name)
{
    auto image = std::make_shared<Image>();
    image->width = image->height = 2;
    // Four pixels of four bytes, all opaque white. The pictures differ in name alone, and the name
    // is what the tests look at.
    image->rgba.assign(16, 255);
    return spriteFromImage(name, image, {0, 0, 2, 2}, {0.5f, 0.5f});
}

/// One run of the game's sound part: an AudioController with both sources, and the two switches.
struct SoundRoom
{
    // Builds the room on the given preference file. Two rooms made one after the other with the
    // same path therefore act as two runs of the game.
    explicit SoundRoom(const fs::path& preferences)
    {
        world.setService<AudioDevice>(createHeadlessAudio());
        world.setService<PreferenceStore>(std::make_unique<FilePreferenceStore>(preferences));
        GameObject* object = world.createObject("AudioController");
        controller = object->addComponent<AudioController>();
        object->addComponent<AudioSource>()->loop = true;
        object->addComponent<AudioSource>();
        controller->musicList = {clipNamed("music0"), clipNamed("music1")};
        controller->soundList = {clipNamed("sound0"), clipNamed("sound1")};
        music = addToggle("MusicToggle", "music");
        sound = addToggle("SoundToggle", "sound");
        // Lets the new components run one frame, so the switches show their stored state before a
        // test looks at them.
        step(1.0f / 60);
    }

    SettingsToggle* addToggle(const std::string& name, const std::string& setting)
    {
        GameObject* object = world.createObject(name);
        object->addComponent<RectTransform>();
        object->addComponent<UiImage>();
        auto* toggle = object->addComponent<SettingsToggle>();
        toggle->setting = setting;
        // The names are made from the setting, so `shown` returns "music_on" or "music_off" and
        // tells which picture is up.
        toggle->onSprite = pictureNamed(setting + "_on");
        toggle->offSprite = pictureNamed(setting + "_off");
        return toggle;
    }

    void step(float seconds)
    {
        // Moves on in whole frames: 0.5 seconds are 30 steps. The small allowance absorbs rounding
        // in the sum, so that asking for one frame, or for many, does not add an extra one.
        for (float done = 0; done < seconds - 1e-4f; done += 1.0f / 60)
            world.step(1.0f / 60);
    }

    /// Holds a press on the switch for `seconds`, then lets go.
    void hold(SettingsToggle* toggle, float seconds)
    {
        // The hold is counted by the frames between press and release. The frame after the release
        // lets the switch react to it before the test checks anything.
        toggle->onPointerDown({});
        step(seconds);
        toggle->onPointerUp({});
        step(1.0f / 60);
    }

    // Lists the clips of one kind in the order they were started since the room was made. Earlier
    // clips stay in the list, so the tests compare it as a whole.
    std::vector<std::string> played(AudioEvent::Kind kind) const
    {
        std::vector<std::string> names;
        for (const AudioEvent& event : world.service<AudioDevice>()->events())
            if (event.kind == kind)
                names.push_back(event.clip);
        return names;
    }
    int stops() const
    {
        int count = 0;
        // Adds one for each stop event, as the comparison counts as 1 or 0.
        for (const AudioEvent& event : world.service<AudioDevice>()->events())
            count += event.kind == AudioEvent::Kind::Stop;
        return count;
    }
    std::string shown(SettingsToggle* toggle) const
    {
        return toggle->gameObject().getComponent<UiImage>()->spriteName();
    }

    // Mutable because the const helpers above fetch the audio device through it.
    mutable World world;
    AudioController* controller = nullptr;
    SettingsToggle* music = nullptr;
    SettingsToggle* sound = nullptr;
};

class SoundSwitches : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        folder = makeTempFolder("ravlo-switches");
        ASSERT_FALSE(folder.empty());
        preferences = folder / "preferences.json";
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path folder;
    fs::path preferences;
};

TEST_F(SoundSwitches, OnlyAPressHeldForTwoSecondsFlipsASwitchOnce)
{
    SoundRoom room(preferences);
    EXPECT_EQ(room.shown(room.music), "music_on") << "a first run has music on";
    EXPECT_EQ(room.shown(room.sound), "sound_on");

    room.hold(room.music, 0.2f);
    EXPECT_TRUE(room.music->isWiggling()) << "a short press wiggles the switch";
    EXPECT_NE(room.music->transform().localEulerAngles().z, 0);
    room.step(0.5f);
    EXPECT_FALSE(room.music->isWiggling());
    EXPECT_FLOAT_EQ(room.music->transform().localEulerAngles().z, 0) << "and the wiggle comes to rest";
    // The earlier 0.2 seconds must not be added to these 1.9, or the sum would pass two seconds
    // and flip the switch.
    room.hold(room.music, 1.9f);
    EXPECT_EQ(room.controller->musicState(), 1) << "taps and short presses do nothing";

    room.music->onPointerDown({});
    room.step(1.0f);
    // One of two seconds has passed, which makes one half. The tolerance of 0.02 is 0.04 seconds,
    // a little over two frames.
    EXPECT_NEAR(room.music->holdProgress(), 0.5f, 0.02f);
    EXPECT_GT(room.music->transform().localScale().x, 1.05f) << "the picture grows while the hold counts";
    // The pointer leaves without a release. With the 1.5 seconds that follow, 2.5 have passed
    // since the press, enough for a flip if leaving did not cancel it.
    room.music->onPointerExit({});
    room.step(1.5f);
    EXPECT_EQ(room.controller->musicState(), 1) << "sliding off the switch cancels the hold";
    EXPECT_FLOAT_EQ(room.music->transform().localScale().x, 1);

    // Five seconds hold two full spans of two, so a switch that began counting again would be back
    // at 1.
    room.hold(room.music, 5.0f);
    EXPECT_EQ(room.controller->musicState(), 0) << "a long hold flips once, not back and forth";
    EXPECT_EQ(room.shown(room.music), "music_off");
    room.hold(room.sound, 2.1f);
    EXPECT_EQ(room.controller->soundState(), 0);
    EXPECT_EQ(room.shown(room.sound), "sound_off");
}

TEST_F(SoundSwitches, MusicOffIsSilentAtOnceAndSoundOffFromTheNextClip)
{
    SoundRoom room(preferences);
    room.controller->playMusicClip(0, 1);
    room.controller->playSoundClip(0, 1);
    // Counted after both clips were started, so stops that belong to starting them do not disturb
    // the comparison.
    int stopsBefore = room.stops();

    room.hold(room.music, 2.1f);
    EXPECT_EQ(room.stops(), stopsBefore + 1) << "music off stops the music now";
    room.hold(room.sound, 2.1f);
    EXPECT_EQ(room.stops(), stopsBefore + 1) << "sound off leaves sounds already playing";
    // Both requests come while their switch is off, and neither may be heard now. They differ in
    // what happens later: the music is remembered and starts when its switch goes on, while the
    // sound is dropped.
    room.controller->playMusicClip(1, 1);
    room.controller->playSoundClip(1, 1);
    EXPECT_EQ(room.played(AudioEvent::Kind::Play), std::vector<std::string>{"music0"});
    EXPECT_EQ(room.played(AudioEvent::Kind::PlayOneShot), std::vector<std::string>{"sound0"});

    room.hold(room.music, 2.1f);
    EXPECT_EQ(room.played(AudioEvent::Kind::Play), (std::vector<std::string>{"music0", "music1"}))
        << "music on plays at once the music asked for last, while it was off";
    room.hold(room.sound, 2.1f);
    room.controller->playSoundClip(1, 1);
    // "sound1" stands here once, from the request just made. The one made while sound was off must
    // not be caught up on.
    EXPECT_EQ(room.played(AudioEvent::Kind::PlayOneShot), (std::vector<std::string>{"sound0", "sound1"}))
        << "sound on plays the very next sound";
}

TEST_F(SoundSwitches, TheSwitchesSurviveARestart)
{
    {
        // The inner block ends the first run completely before the second one opens the same file.
        SoundRoom first(preferences);
        first.hold(first.music, 2.1f);
        first.hold(first.sound, 2.1f);
    }
    SoundRoom second(preferences);
    EXPECT_EQ(second.controller->musicState(), 0);
    EXPECT_EQ(second.controller->soundState(), 0);
    EXPECT_EQ(second.shown(second.music), "music_off");
    EXPECT_EQ(second.shown(second.sound), "sound_off");
    second.controller->playMusicClip(0, 1);
    second.controller->playSoundClip(0, 1);
    EXPECT_TRUE(second.played(AudioEvent::Kind::Play).empty());
    EXPECT_TRUE(second.played(AudioEvent::Kind::PlayOneShot).empty());

    // A switch restored as off must still work: after one hold it is on, and the next sound is
    // heard.
    second.hold(second.sound, 2.1f);
    second.controller->playSoundClip(1, 1);
    EXPECT_EQ(second.played(AudioEvent::Kind::PlayOneShot), std::vector<std::string>{"sound1"});
}

TEST(SoundSwitchesPart, TheWardrobeRoomsSwitchesAreWiredToTheirSettingsAndPictures)
{
    fs::path folder = makeTempFolder("ravlo-toggles-part");
    ASSERT_FALSE(folder.empty());
    fs::create_directories(folder / "parts");
    // Copies the real part beside a small scene made for the test, so the wiring under test is the
    // one in the source tree and not a copy kept here.
    fs::copy_file(fs::path(RAVLO_SOURCE_DIR) / "scenes" / "parts" / "toggles.json",
                  folder / "parts" / "toggles.json");
    // The part's room control calls the scene flow and the room's background, which the wardrobe
    // room around it provides.
    writeText(folder / "Room.json",
              "{\"name\": \"Room\", \"objects\": ["
              "{\"name\": \"SceneFlow\", \"id\": \"openScene\", \"components\": [{\"type\": \"OpenScene\"}]},"
              "{\"name\": \"MainBG\", \"id\": \"mainBG\", \"components\": [{\"type\": \"RandomBG\"}]},"
              "{\"include\": \"parts/toggles.json\"}]}");
    // The sprites named in the part are found under the source tree, while the scene is read from
    // the temporary folder.
    setContentRoot(RAVLO_SOURCE_DIR);
    World world;
    buildSceneFile(world, folder, "Room");
    // The scene is built by now, so the folder can go before the checks, some of which leave the
    // test early when they fail.
    fs::remove_all(folder);
    for (const char* setting : {"music", "sound"})
    {
        std::string name = std::string(setting) == "music" ? "MusicToggle" : "SoundToggle";
        GameObject* object = world.find(name);
        ASSERT_NE(object, nullptr) << name;
        auto* toggle = object->getComponent<SettingsToggle>();
        ASSERT_NE(toggle, nullptr) << name;
        EXPECT_EQ(toggle->setting, setting);
        // The other tests hold for 1.9 and 2.1 seconds around this value. They use the component's
        // default, and this line checks what the scene file makes of it.
        EXPECT_FLOAT_EQ(toggle->holdSeconds, 2);
        // Both pictures must be there before their names are read below.
        ASSERT_TRUE(toggle->onSprite && toggle->offSprite) << name;
        EXPECT_EQ(toggle->onSprite->name(), "toggle_" + std::string(setting) + "_on");
        EXPECT_EQ(toggle->offSprite->name(), "toggle_" + std::string(setting) + "_off");
        EXPECT_NE(object->getComponent<UiImage>(), nullptr) << name;
    }
}

} // namespace
