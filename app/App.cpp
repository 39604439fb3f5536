// Design note: the app does as little as it can before the first frame: it opens the window, makes the
// services (backends open their devices lazily), reads the build order and builds scene 0 only. Systems
// run in the world's phase order; within the Render phase the renderer comes before the screenshot
// system so captures see the finished frame. A scenario run replaces the user's data folder with a fresh
// one under its output folder, so scripts neither see nor touch the player's own preferences and photos.
#include "app/App.h"

#include "engine/animation/AnimationSystem.h"
#include "engine/core/FramePacer.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/headless/RefusableGallery.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/linux/DesktopPermissions.h"
#include "engine/platform/linux/DesktopPush.h"
#include "engine/platform/linux/FilePreferenceStore.h"
#include "engine/platform/linux/FolderGallery.h"
#include "engine/platform/linux/SystemClock.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/platform/linux/V4l2Camera.h"
#include "engine/platform/linux/WindowSettings.h"
#include "engine/platform/sdl/MixerAudio.h"
#include "engine/platform/sdl/PngFile.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlRasterizer.h"
#include "engine/platform/sdl/Window.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/reflect/SceneSprites.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/ui/EventSystem.h"
#include "scenario/ScenarioRunner.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <getopt.h>
#include <thread>
#include <utility>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine
{

namespace fs = std::filesystem;

namespace
{

// Headless frames advance by this step whatever time they really took, so the game sees the same
// time steps on a fast and on a slow machine.
constexpr float kFixedStep = 1.0f / kScenarioFps;
/// How long a headless scene load waits for the pictures made ahead of it, at most.
constexpr std::chrono::milliseconds kLongestPictureWait{10000};
/// Longest frame the real loop lets the game see (a stall does not fling objects).
constexpr float kLongestFrame = 0.1f;
/// Longest single wait for events while the window is hidden, in milliseconds.
constexpr int kHiddenWaitMs = 1000;

// Accepts digits, one 'x' and digits: "1280x720" gives 1280 and 720, while "x720", "1280x" and
// "1x2x3" are refused. A size outside 64 to 16384 is refused only after width and height were
// written, so the caller must drop them on false.
bool parseSize(const std::string& text, int& width, int& height)
{
    size_t x = text.find('x');
    if (x == std::string::npos || x == 0 || x + 1 >= text.size() ||
        text.find_first_not_of("0123456789x") != std::string::npos ||
        text.find('x', x + 1) != std::string::npos)
        return false;
    width = std::atoi(text.substr(0, x).c_str());
    height = std::atoi(text.substr(x + 1).c_str());
    return width >= 64 && height >= 64 && width <= 16384 && height <= 16384;
}

/// The game's icon: the one its install put in the icon theme beside the content, else the source tree's.
fs::path iconFile()
{
    const fs::path content = dataRoot().parent_path();
    const std::string& name = describedGame().name;
    std::error_code ec;
    // The first candidate that is a regular file wins, so an installed icon goes before the source
    // tree's. The error code keeps an unreadable path from throwing.
    for (const fs::path& candidate :
         {content.parent_path() / "icons" / "hicolor" / "256x256" / "apps" / (name + ".png"),
          content / "packaging" / "icon.svg"})
        if (fs::is_regular_file(candidate, ec))
            return candidate;
    // An empty path means no icon was found; finishShowing then leaves the window's icon alone.
    return {};
}

} // namespace

// The game's own usage text comes first, set apart by a line break only when there is one. The
// game's name also fills in the folder paths, so the text follows the description it is given.
std::string appUsage(const GameDescription& game)
{
    const std::string& name = game.name;
    return game.usage + (game.usage.empty() ? "" : "\n") + "Usage: " + name +
           " [options]\n"
           "\n"
           "  --help              show this text\n"
           "  --version           show the version\n"
           "  --window WxH        window size in points (default: as last time, else 1280x720)\n"
           "  --fullscreen        start in full screen (F11 toggles)\n"
           "  --renderer=NAME     auto (default): OpenGL on a graphics card, software where OpenGL\n"
           "                      runs on the CPU; gl or software to choose\n"
           "  --headless          no window, no devices: an off-screen picture, fixed 60 fps\n"
           "  --script FILE       run a scenario script headless (see docs/scenarios.md)\n"
           "  --out DIR           where a script's dumps and screenshots go (default: its folder)\n"
           "  --content DIR       content root holding data/ and scenes/\n"
           "  --frames N          stop after N frames\n"
           "  --frame-times FILE  write each frame's wall and CPU time to FILE at the end\n"
           "\n"
           "Keys: F11 full screen, Escape back; to quit hold Ctrl+Q for a second or close the window.\n"
           "Photos go to the desktop's pictures folder (as xdg-user-dir PICTURES names it, else "
           "~/Pictures).\n"
           "Settings and the window's place are kept in $XDG_DATA_HOME/" +
           name + "\n(~/.local/share/" + name +
           "); pictures made for the screen and the renderer chosen, to start faster,\nin $XDG_CACHE_HOME/" +
           name + " (~/.cache/" + name + "), which may be deleted at any time.\n";
}

namespace
{

/// getopt_long's codes for the long options (past every character code).
enum OptionCode : int
{
    // Help shares the code of the short option, so -h and --help take the same branch in
    // applyOption. The rest count up from 256 and cannot collide with a character, nor with the
    // '?' and ':' that getopt_long returns for errors.
    kHelpOption = 'h',
    kVersionOption = 256,
    kWindowOption,
    kFullscreenOption,
    kRendererOption,
    kHeadlessOption,
    kScriptOption,
    kOutOption,
    kContentOption,
    kFramesOption,
    kFrameTimesOption,
};

// The null third field makes getopt_long return the code in the fourth. The row of zeros ends the
// table; without it the search would run past the array.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {"window", required_argument, nullptr, kWindowOption},
    {"fullscreen", no_argument, nullptr, kFullscreenOption},
    {"renderer", required_argument, nullptr, kRendererOption},
    {"headless", no_argument, nullptr, kHeadlessOption},
    {"script", required_argument, nullptr, kScriptOption},
    {"out", required_argument, nullptr, kOutOption},
    {"content", required_argument, nullptr, kContentOption},
    {"frames", required_argument, nullptr, kFramesOption},
    {"frame-times", required_argument, nullptr, kFrameTimesOption},
    {nullptr, 0, nullptr, 0},
};

/// What an option's value should be, for the message when it is missing.
const char* valueNeeded(int code)
{
    // The default speaks for --out and --content, the two remaining options that take a value. A
    // new option with a value needs its own case unless it wants a folder too.
    switch (code)
    {
    case kWindowOption:
        return "a size like 1280x720";
    case kRendererOption:
        return "auto, gl or software";
    case kScriptOption:
        return "a script file";
    case kFramesOption:
        return "a number of frames";
    case kFrameTimesOption:
        return "a file";
    default:
        return "a folder";
    }
}

bool parseRenderer(const std::string& value, RendererRequest& renderer, std::string& error)
{
    constexpr std::pair<const char*, RendererRequest> kNames[] = {{"auto", RendererRequest::Auto},
                                                                  {"gl", RendererRequest::OpenGl},
                                                                  {"software", RendererRequest::Software}};
    // Names must match exactly, in lower case. On a miss the renderer keeps its earlier value and
    // only the error is filled in.
    for (const auto& [name, request] : kNames)
        if (value == name)
        {
            renderer = request;
            return true;
        }
    error = "--renderer wants auto, gl or software, not '" + value + "'";
    return false;
}

/// Applies one option and its value; false (with `error`) when the value is not understood.
bool applyOption(int code, const std::string& value, AppOptions& options, std::string& error)
{
    switch (code)
    {
    case kHelpOption:
        options.help = true;
        return true;
    case kVersionOption:
        options.version = true;
        return true;
    case kFullscreenOption:
        options.fullscreen = true;
        return true;
    case kHeadlessOption:
        options.headless = true;
        return true;
    case kWindowOption:
        if (!parseSize(value, options.width, options.height))
        {
            error = "--window wants WIDTHxHEIGHT (64 to 16384 each), not '" + value + "'";
            return false;
        }
        options.windowGiven = true;
        return true;
    case kRendererOption:
        return parseRenderer(value, options.renderer, error);
    case kScriptOption:
        options.script = value;
        return true;
    case kOutOption:
        options.out = value;
        return true;
    case kContentOption:
        options.content = value;
        return true;
    case kFramesOption:
        // At most nine digits keeps the number within an int: 999999999 fits, while a tenth digit
        // could overflow it. "0" passes the digit test and is refused by the last one, because 0
        // frames means no limit in runLoop.
        if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos ||
            std::atoi(value.c_str()) < 1)
        {
            error = "--frames wants a whole number above 0, not '" + value + "'";
            return false;
        }
        options.frames = std::atoi(value.c_str());
        return true;
    case kFrameTimesOption:
        options.frameTimes = value;
        return true;
    default:
        return false;
    }
}

/// The option as it was written on the command line: the argument getopt_long just stepped over.
std::string writtenOption(const std::vector<char*>& args)
{
    // For a bad short option such as -x, optopt holds the character itself. For an unknown long
    // option it is 0, and for a long option lacking its value it is a code of 256 or more, so both
    // of those take the text from the argument list.
    if (optopt > 0 && optopt < kVersionOption)
        return std::string("-") + static_cast<char>(optopt);
    // optind already points at the next argument, so the option stands one before it. The bounds
    // keep the index inside the copied list.
    const auto next = static_cast<size_t>(optind);
    return optind > 0 && next < args.size() ? args[next - 1] : "";
}

} // namespace

std::optional<AppOptions> parseAppOptions(int argc, const char* const* argv, std::string& error)
{
    // getopt_long may reorder its array, so it gets a copy; optind = 0 starts it afresh.
    std::vector<char*> args;
    // Only the pointers are copied and the characters still belong to argv. The cast serves
    // getopt_long's signature.
    for (int i = 0; i < argc; ++i)
        args.push_back(const_cast<char*>(argv[i]));
    // Ends the list with a null pointer, as argv itself ends.
    args.push_back(nullptr);
    optind = 0;
    // Silences getopt_long's own messages; the caller prints the text in `error` instead.
    opterr = 0;
    AppOptions options;
    // The '+' stops at the first argument that is not an option instead of moving it to the end.
    // The ':' makes a missing value come back as ':' and not as '?', so the two mistakes get
    // different messages.
    for (int code; (code = getopt_long(argc, args.data(), "+:h", kLongOptions, nullptr)) != -1;)
    {
        if (code == '?')
        {
            error = "unknown option '" + writtenOption(args) + "'";
            return std::nullopt;
        }
        if (code == ':')
        {
            std::string name = writtenOption(args);
            // For a valued option, optopt holds its code here: a trailing --frames gives "--frames
            // needs a number of frames".
            error = name.substr(0, name.find('=')) + " needs " + valueNeeded(optopt);
            return std::nullopt;
        }
        // optarg is null for an option without a value, and a std::string must not be built from a
        // null pointer.
        if (!applyOption(code, optarg ? optarg : "", options, error))
            return std::nullopt;
    }
    // Whatever is left is a plain word, which the app does not take. Since '+' forbids reordering,
    // optind is also the right index into the original argv.
    if (optind < argc)
    {
        error = "unknown option '" + std::string(argv[optind]) + "'";
        return std::nullopt;
    }
    // Done after the loop, so that a script forces headless wherever it stands among the options.
    if (!options.script.empty())
        options.headless = true;
    return options;
}

/// Each frame's wall and CPU time (the whole process), kept in memory and written when the app closes.
struct App::FrameLog
{
    // cpuMs covers all threads of the process and can exceed wallMs when several work at once.
    // mainCpuMs is the share of the thread that runs the frames.
    struct Entry
    {
        double wallMs;
        double cpuMs;
        double mainCpuMs;
        long long endUnixMicros;
    };
    std::filesystem::path file;
    std::vector<Entry> entries;

    /// CPU time of the calling thread in milliseconds.
    static double threadCpuMs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

    // The three start values must be taken on the calling thread at the start of the same frame,
    // since each time is a difference from now.
    void record(std::chrono::steady_clock::time_point wallStart, std::clock_t cpuStart, double mainCpuStart)
    {
        using namespace std::chrono;
        double wall = duration<double, std::milli>(steady_clock::now() - wallStart).count();
        // std::clock counts in ticks of CLOCKS_PER_SEC. With the 1000000 that POSIX sets, 5000
        // ticks are 5 ms.
        double cpu = 1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        // Taken from the system clock because the steady clock has no fixed starting date.
        long long end = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
        entries.push_back({wall, cpu, threadCpuMs() - mainCpuStart, end});
    }

    // The file is written only here, so measured frames do no disk work for it, and a run that
    // ends without destroying the App leaves no times behind. An existing file is overwritten; a
    // failed open is only logged.
    ~FrameLog()
    {
        std::FILE* out = std::fopen(file.c_str(), "w");
        if (!out)
        {
            log::error("frame times could not be written to " + file.string());
            return;
        }
        std::fputs("# frame wall_ms cpu_ms main_thread_cpu_ms end_unix_us\n", out);
        // Rows count from 1. Frames in which the window was hidden are not among them, as
        // App::frame returns before recording those.
        for (size_t i = 0; i < entries.size(); ++i)
            std::fprintf(out, "%zu %.4f %.4f %.4f %lld\n", i + 1, entries[i].wallMs, entries[i].cpuMs,
                         entries[i].mainCpuMs, entries[i].endUnixMicros);
        std::fclose(out);
    }
};

// Builds everything in order of need: window, world, services, systems, then the scene list. ok_
// is set on the last line, so a missing window or an empty build order returns early and appMain
// ends with 1. No scene is loaded here.
App::App(const AppOptions& options) : options_(options)
{
    if (!options.frameTimes.empty())
    {
        frameLog_ = std::make_unique<FrameLog>();
        frameLog_->file = options.frameTimes;
        // Room for 4096 frames up front, about 68 seconds at 60 fps, so the list does not have to
        // grow and copy itself during that time.
        frameLog_->entries.reserve(4096);
    }
    WindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen && !options.headless;
    windowOptions.headless = options.headless;
    windowOptions.vsync = !options.headless;
    windowOptions.renderer = options.renderer;
    // A headless run neither keeps the renderer's memory here nor reads the remembered window
    // below, so its picture size depends on the options alone.
    if (!options.headless)
        windowOptions.rendererMemory = userCacheFolder() / "renderer";
    windowOptions.title = describedGame().title;
    windowOptions.desktopId = describedGame().desktopId;
    // The result replaces windowOptions as a whole, so it takes in the fields set above. The flags
    // tell it whether a size or full screen was asked for on the command line.
    if (!options.headless)
        windowOptions = rememberedWindow(windowOptions, loadWindowSettings(windowSettingsFile()),
                                         options.windowGiven, options.fullscreen);
    windowOptions.requireDisplay = !options.headless;
    setRasterizer(createSdlRasterizer());
    window_ = Window::create(windowOptions);
    if (!window_)
        return;
    world_ = std::make_unique<World>();
    // The world learns its screen before any scene is built, because components may read the size
    // as soon as they start.
    window_->updateWorldScreen(*world_);
    fillServices();
    addSystems();

    std::vector<std::string> order = readBuildOrder(scenesRoot());
    if (order.empty())
    {
        log::error("No scenes to play: " + (scenesRoot() / "build.json").string() + " lists none");
        return;
    }
    world_->setBuildOrder(std::move(order));
    // The pictures that only the scene left behind showed go once the new scene holds its own; the
    // renderer frees them over the next frames.
    world_->setSceneBuilder(
        [build = sceneBuilderFor(scenesRoot())](World& world, const std::string& name)
        {
            // The outcome is kept aside, so that sprites are retired after a failed build as well
            // and the caller still learns of the failure.
            bool built = build(world, name);
            retireUnusedSprites();
            return built;
        });
    ok_ = true;
}

// The world goes first because it owns the renderer, which was made on the window's render device.
// The frame log is a member and writes its file after this body, when the members are destroyed.
App::~App()
{
    world_.reset();
    window_.reset();
}

// Preferences and a gallery exist in both modes. A headless run wraps the gallery, installs the
// headless devices and returns, so the real sound, camera, permission, push and clock backends are
// not created for it.
void App::fillServices()
{
    World& world = *world_;
    std::shared_ptr<const ImageCodec> codec = createSdlImageCodec();
    // This opens the user's data folder, so a script's replacement folder must be in the
    // environment before the App is constructed; appMain sees to that.
    world.setService<PreferenceStore>(openUserPreferences());
    std::unique_ptr<Gallery> gallery = createFolderGallery(userPicturesFolder(), codec, {userDataFolder()});
    if (options_.headless)
    {
        world.setService<Gallery>(std::make_unique<RefusableGallery>(std::move(gallery)));
        installHeadlessDevices(world, codec);
        return;
    }
    world.setService<Gallery>(std::move(gallery));
    world.setService<AudioDevice>(createMixerAudio());
    world.setService<CameraDevice>(createV4l2Camera());
    world.setService<Permissions>(createDesktopPermissions());
    world.setService<PushClient>(createDesktopPush());
    world.setService<Clock>(createSystemClock());
}

void App::addSystems()
{
    world_->addSystem(std::make_unique<Physics2D>());
    world_->addSystem(std::make_unique<EventSystem>());
    world_->addSystem(std::make_unique<AnimationSystem>());
    // The world owns the renderer. renderer_ only borrows it and ends with world_.
    renderer_ = &world_->addSystem(std::make_unique<Renderer>(window_->renderDevice()));
    renderer_->keepPicturesIn(userCacheFolder() / "pictures");
    renderer_->setSceneSpriteNames(spriteNamesOfScene);
    world_->addSystem(std::make_unique<Screenshot>());
}

// front() needs a build order that is not empty. The constructor guarantees one whenever ok()
// holds, so check ok() before calling this.
bool App::startFirstScene()
{
    const std::string& first = world_->buildOrder().front();
    return world_->loadSceneNow(first);
}

void App::resizeWindow(Screen size)
{
    window_->resize(size);
}

void App::pressBack(World& world)
{
    world.input().pushBack();
}

// One frame: events first, then the back key, then the world's step, so input that arrives now is
// seen by this very step. Headless runs finish their background work afterwards. Both runLoop and
// a script's step go through here.
void App::frame(float dt)
{
    auto wallStart = std::chrono::steady_clock::now();
    std::clock_t cpuStart = std::clock();
    // Read only when frames are logged, which spares other runs the system call.
    double mainCpuStart = frameLog_ ? FrameLog::threadCpuMs() : 0;
    window_->pollEvents(*world_);
    // A hidden window ends the frame after the events were read: the world is not stepped and
    // nothing is recorded.
    if (rests())
        return;
    if (window_->backPressed())
        pressBack(*world_);
    // Compared after the step, to notice a scene that was loaded during it.
    const int loads = world_->sceneLoads();
    world_->step(dt);
    // Recorded before the headless waits below, so that these do not count as frame time.
    if (frameLog_)
        frameLog_->record(wallStart, cpuStart, mainCpuStart);
    // In a window the work goes on in the background across frames. Headless, it is waited for, so
    // that what a script sees next does not hang on the speed of other threads.
    if (!options_.headless)
        return;
    if (world_->sceneLoads() != loads)
        waitForPicturesMadeAhead();
    waitForPhotoWork();
}

// Finishes the work this frame may have left running: photo saves, resampling, the pictures being
// drawn, then the world's background work. Each is waited for on the frame's thread, so the next
// step starts with the results in place.
void App::waitForPhotoWork()
{
    if (auto* screenshot = world_->system<Screenshot>(); screenshot && screenshot->savesInFlight() > 0)
        screenshot->finishSaving();
    renderer_->finishResampling();
    // Only this wait has a limit, ten seconds; the other calls here are given none.
    if (renderer_->preparingDrawn() > 0)
        renderer_->finishPreparing(kLongestPictureWait);
    world_->finishBackgroundWork();
}

// Runs only after a step that loaded a scene. The pictures made ahead are waited for before
// prepareTurns starts on the world's turns.
void App::waitForPicturesMadeAhead()
{
    renderer_->finishPreparing(kLongestPictureWait);
    renderer_->prepareTurns(*world_);
}

// Tells whether the window is hidden and keeps the sound in step with it. setPaused is called only
// when the state differs, so it happens once on hiding and once on return. The return is caught by
// the first frame after runLoop stops waiting.
bool App::rests()
{
    const bool hidden = window_->hidden();
    if (auto* audio = world_->service<AudioDevice>(); audio && audio->paused() != hidden)
        audio->setPaused(hidden);
    return hidden;
}

// Runs until the window is asked to quit or the frame limit is reached; 0 frames means no limit.
// Each turn measures the time since the last one began, runs a frame, then sleeps until the
// pacer's next start.
int App::runLoop()
{
    using clock = std::chrono::steady_clock;
    auto last = clock::now();
    FramePacer pacer(refreshPeriod(window_->pacedFrameRate()), last);
    int frames = 0;
    while (!window_->quitRequested() && (options_.frames == 0 || frames < options_.frames))
    {
        if (window_->hidden())
        {
            // Nobody looks: wait for the window to come back, and let none of the wait count as game time.
            window_->waitEvents(*world_, kHiddenWaitMs);
            // Without this reset the first frame after the pause would see the whole wait as its
            // time step.
            last = clock::now();
            continue;
        }
        // Measured from start to start, so the sleep at the end of the last turn is part of dt.
        auto now = clock::now();
        float dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (options_.headless)
        {
            // The game gets the fixed step and not dt, and the sleep below holds the loop to about
            // real time. Scripts call frame directly and skip this sleep.
            frame(kFixedStep);
            std::this_thread::sleep_until(now + std::chrono::duration<float>(kFixedStep));
        }
        else
            frame(std::min(dt, kLongestFrame));
        // A rate of 0 or less means no pacing here. If the rate changes, say from 60 to 144, a new
        // pacer starts from this frame's beginning; otherwise the old one keeps its rhythm.
        if (int hz = window_->pacedFrameRate(); hz > 0)
        {
            if (pacer.period() != refreshPeriod(hz))
                pacer = FramePacer(refreshPeriod(hz), now);
            std::this_thread::sleep_until(pacer.nextStart(clock::now()));
        }
        // Turns spent hidden leave the loop body earlier and do not count toward --frames. After
        // the first counted frame the work put off from start-up is done, once.
        if (++frames == 1 && !options_.headless)
            finishShowing();
    }
    // Reached by quitting and by the frame limit alike. A headless run leaves the remembered
    // window as it was.
    if (!options_.headless)
        saveWindowSettings(windowSettingsFile(), window_->state());
    return 0;
}

void App::finishShowing()
{
    // Nobody sees the icon or the smallest size before the window's first picture, which they would
    // hold up.
    window_->keepSmallestSize();
    if (fs::path icon = iconFile(); !icon.empty())
        window_->setIcon(icon);
}

// Gives the exit code: 2 when the script cannot be parsed, 1 when the first scene cannot be built
// or a line fails, 0 when all pass. The scenario drives the app through the callbacks in `host`,
// which refer to locals here, so `host` must not outlive this call.
int App::runScript(const fs::path& script, const fs::path& out)
{
    Scenario scenario;
    try
    {
        scenario = loadScenario(script);
    }
    catch (const ScenarioSyntaxError& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
    // Starts as true, so it turns false only when the script did try to start the first scene and
    // that failed.
    bool started = true;
    ScenarioHost host;
    host.world = world_.get();
    host.outDir = out;
    host.userData = userDataFolder();
    host.userPictures = userPicturesFolder();
    host.start = [&] { started = startFirstScene(); };
    // Uses the same frame as the real loop, headless waits included, but at full speed.
    host.step = [&] { frame(kFixedStep); };
    host.screenshot = [&](const fs::path& file)
    {
        // A folder that cannot be made is not reported here; savePng's result then tells of the
        // failure.
        std::error_code ec;
        fs::create_directories(file.parent_path(), ec);
        return savePng(renderer_->captureScreen(), file);
    };
    host.key = [&](const std::string& key)
    {
        // Escape is the one key known here. False tells the runner that the key was not handled.
        if (key != "escape")
            return false;
        pressBack(*world_);
        return true;
    };
    host.resize = [&](Screen size)
    {
        resizeWindow(size);
        return true;
    };
    host.report = [](const std::string& failure) { std::fprintf(stderr, "FAILED %s\n", failure.c_str()); };
    ScenarioResult result = runScenario(scenario, host);
    // Tested before the result, because without a scene the lines of the script would fail for
    // that reason alone.
    if (!started)
    {
        std::fprintf(stderr, "%s: the first scene could not be built\n", scenario.file.c_str());
        return 1;
    }
    if (!result.passed())
    {
        std::fprintf(stderr, "%s: %zu line(s) failed\n", scenario.file.c_str(), result.failures.size());
        return 1;
    }
    std::fprintf(stderr, "%s: passed\n", scenario.file.c_str());
    return 0;
}

// Takes effect for later allocations, so it is called before the App is made. Without glibc it
// does nothing.
void tuneAllocator()
{
#ifdef __GLIBC__
    // Pictures are large allocations that come and go with scenes. A fixed threshold keeps each in its
    // own mapping, so what a scene frees goes back to the system; glibc would otherwise raise the
    // threshold after the first large free and keep later pictures in the heap, where freed space
    // stays resident.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

// Runs the program and returns its exit code: 2 for bad arguments or missing input, 1 when the app
// or its first scene cannot start, otherwise what the loop or the script returns. Content root and
// data folders are settled before the App is constructed, because its constructor reads both.
int appMain(int argc, const char* const* argv, const GameDescription& game)
{
    // Must come first: the window's title, its desktop id and the icon's path are read from the
    // described game.
    describeGame(game);
    const char* name = game.name.c_str();
    tuneAllocator();
    std::string error;
    std::optional<AppOptions> options = parseAppOptions(argc, argv, error);
    if (!options)
    {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", name, error.c_str(), name);
        return 2;
    }
    // Help and version answer before any window or folder is touched. With both given, help wins.
    if (options->help)
    {
        std::fputs(appUsage(game).c_str(), stdout);
        return 0;
    }
    if (options->version)
    {
        std::printf("%s %s\n", name, game.version.c_str());
        return 0;
    }
    std::error_code ec;
    if (!options->content.empty())
    {
        // Both folders are checked before the root is changed. The error code makes an unreadable
        // path count as missing instead of throwing.
        if (!fs::is_directory(options->content / "data", ec) ||
            !fs::is_directory(options->content / "scenes", ec))
        {
            std::fprintf(stderr, "%s: %s holds no data/ and scenes/ folders\n", name,
                         options->content.c_str());
            return 2;
        }
        setContentRoot(options->content);
    }
    fs::path out = options->out;
    if (!options->script.empty())
    {
        if (!fs::is_regular_file(options->script, ec))
        {
            std::fprintf(stderr, "%s: no script file %s\n", name, options->script.c_str());
            return 2;
        }
        // Without --out, "runs/a.txt" writes to "runs". A bare "a.txt" has no parent path, so the
        // current folder is used.
        if (out.empty())
            out = options->script.has_parent_path() ? options->script.parent_path() : fs::path(".");
        fs::path home = out / "scenario-user-data";
        // Whatever an earlier run left in this folder is deleted, so each run starts from empty
        // preferences and photos. Keep nothing of value there.
        fs::remove_all(home, ec);
        fs::create_directories(home, ec);
        ::setenv("XDG_DATA_HOME", fs::absolute(home, ec).c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", fs::absolute(home / "Pictures", ec).c_str(), 1);
    }

    App app(*options);
    if (!app.ok())
        return 1;
    // The script decides when the first scene starts, through host.start, so this branch comes
    // before startFirstScene; otherwise the scene would be loaded twice.
    if (!options->script.empty())
        return app.runScript(options->script, out);
    if (!app.startFirstScene())
        return 1;
    return app.runLoop();
}

} // namespace engine
