// The random-touch soak: runs the real game headless from the splash, driven by a seeded monkey, and
// checks the invariants after every frame. Prints the events run, the frames, the invariant failures and
// how to replay a run; exits 1 when an invariant failed (a crash or a sanitizer report ends the process).
//
//   ravlo_soak [--seed N] [--seeds K] [--events N | --minutes M] [--window WxH] [--content DIR]
//              [--dump DIR] [--log] [--sabotage]
//
// --seeds K runs seeds N .. N+K-1 one after the other, each in a fresh game with a fresh user data
// folder. Photos the game saves are counted and removed as the run goes, so long runs keep the disk.
// --minutes M plays M minutes of game time instead of a number of events and prints the resident
// memory after every game minute ("soak: minute N: ... MiB resident, ... MiB at most, ... MiB live heap"):
// the curve of a long session, where memory must not creep, and the heap in use beside it. It also
// samples both at one point of play, a second after each load of the dressing room ("Main") has ended
// ("soak: sample N at minute M (Main): ... MiB resident, ... MiB live heap"): the minute lines swing by
// tens of MiB with whatever room, box or page is open at that moment, the samples at one point swing
// far less, so a creep shows in them.
#include "Invariants.h"
#include "Monkey.h"

#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "Scripts/SampleButton.h"
#include "app/App.h"
#include "engine/EngineTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/reflect/Dump.h"
#include "engine/ui/UiImage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace
{

constexpr float kFrame = 1.0f / 60;
constexpr long kQuietFrames = 60;
constexpr long kChunkFrames = 3000;
constexpr long kMinuteFrames = 3600;
constexpr long kProgressEvents = 100000;
/// The scene and the moment after its load's end at which the memory samples are taken: a second into
/// the dressing room, before a finger has had time to open a box or a page.
constexpr const char* kSampleScene = "Main";
constexpr double kSampleSceneSeconds = 1.0;

struct Options
{
    std::uint64_t seed = 1;
    int seeds = 1;
    long events = 20000;
    /// Game minutes to play instead of a number of events (0: play `events`).
    int minutes = 0;
    /// A small screen keeps the software renderer's share of a frame small; the game lays out the same.
    int width = 320;
    int height = 180;
    bool log = false;
    /// Checks the checks: at the first quiet moment in the wardrobe room one item's icon is switched off
    /// (it is then neither worn nor in its panel), two drag objects of it are made and the right box is
    /// left holding an item; the run passes only when all three are reported.
    bool sabotage = false;
    /// Ends the run at the first log line containing this text, with a dump as for a failure (to find
    /// where a rare error line comes from).
    std::string stopOnLog;
    /// Where the first invariant failure of a seed is written (world dump and recent actions).
    fs::path dumpFolder;
    /// Content root holding data/ and scenes/ (default: the source tree); long runs use a snapshot so
    /// that files edited meanwhile do not change the game under them.
    fs::path content = RAVLO_SOURCE_DIR;
};

struct Outcome
{
    long events = 0;
    long long frames = 0;
    double gameSeconds = 0;
    long failures = 0;
    int sceneLoads = 0;
    long photos = 0;
    std::map<std::string, long> errorLines;
};

bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--log")
            options.log = true;
        else if (arg == "--sabotage")
            options.sabotage = true;
        else if (arg == "--stop-on-log" && value)
            options.stopOnLog = argv[++i];
        else if (!value)
            return false;
        else if (arg == "--seed")
            options.seed = std::strtoull(argv[++i], nullptr, 10);
        else if (arg == "--seeds")
            options.seeds = std::atoi(argv[++i]);
        else if (arg == "--content")
            options.content = argv[++i];
        else if (arg == "--dump")
            options.dumpFolder = argv[++i];
        else if (arg == "--events")
            options.events = std::atol(argv[++i]);
        else if (arg == "--minutes")
            options.minutes = std::atoi(argv[++i]);
        else if (arg == "--window")
        {
            if (std::sscanf(argv[++i], "%dx%d", &options.width, &options.height) != 2)
                return false;
        }
        else
            return false;
    }
    return options.seeds > 0 && options.events > 0 && options.minutes >= 0 && options.width >= 64 &&
           options.height >= 64;
}

/// Counts and removes the photos saved so far: files in the album folders of the user's pictures folder
/// and of the user data folder (where albums were kept before).
long collectPhotos(const fs::path& home)
{
    long photos = 0;
    std::error_code ec;
    for (const fs::path& albums : {engine::userPicturesFolder(), home / "ravlo"})
        for (const fs::directory_entry& album : fs::directory_iterator(albums, ec))
        {
            if (!album.is_directory(ec))
                continue;
            for (const fs::directory_entry& photo : fs::directory_iterator(album.path(), ec))
            {
                const std::string extension = photo.path().extension().string();
                photos += extension == ".jpg" || extension == ".png";
                fs::remove(photo.path(), ec);
            }
        }
    return photos;
}

void writeFailure(const fs::path& folder, std::uint64_t seed, engine::World& world,
                  const soak::Monkey& monkey, const soak::Invariants& invariants)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string stem = "seed-" + std::to_string(seed) + "-frame-" + std::to_string(world.frameCount());
    engine::writeDump(world, folder / (stem + ".json"));
    std::ofstream trace(folder / (stem + ".txt"));
    for (const std::string& message : invariants.firstMessages())
        trace << "FAILED " << message << "\n";
    trace << "\nrecent actions:\n";
    for (const std::string& action : monkey.recentActions())
        trace << action << "\n";
    std::printf("soak: first failure written to %s/%s.{json,txt}\n", folder.c_str(), stem.c_str());
}

/// A field of /proc/self/status in KiB: "VmRSS" is the resident memory now (a leak shows as growth
/// between the progress lines), "VmHWM" the most it has been.
long statusKiB(const std::string& field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field + ":", 0) == 0)
            return std::atol(line.c_str() + field.size() + 1);
    return 0;
}

/// The same field in whole MiB (rounded down).
long statusMiB(const std::string& field = "VmRSS")
{
    return statusKiB(field) / 1024;
}

/// The heap in use now in MiB (blocks handed out and not yet freed): beside the resident memory it
/// tells live data that grows from an allocator that keeps freed pages.
double liveHeapMiB()
{
#ifdef __GLIBC__
    const struct mallinfo2 heap = ::mallinfo2();
    return static_cast<double>(heap.uordblks + heap.hblkhd) / (1024 * 1024);
#else
    return 0;
#endif
}

/// Prints the memory sample of this load of kSampleScene once, kSampleSceneSeconds after the load ended
/// (a visit left sooner gives none); `sampledLoad` is the last load sampled.
void sampleAtOnePoint(const engine::World& world, int& sampledLoad, int& samples)
{
    if (world.sceneName() != kSampleScene || world.sceneLoads() == sampledLoad ||
        world.sceneTime() < kSampleSceneSeconds)
        return;
    sampledLoad = world.sceneLoads();
    std::printf("soak: sample %d at minute %.2f (%s): %.1f MiB resident, %.1f MiB live heap\n", ++samples,
                world.time() / 60, kSampleScene, static_cast<double>(statusKiB("VmRSS")) / 1024,
                liveHeapMiB());
    std::fflush(stdout);
}

/// True once the run has played what it was asked to: its events, or its game minutes.
bool playedEnough(const Options& options, const soak::Monkey& monkey, const engine::World& world)
{
    return options.minutes > 0 ? world.time() >= options.minutes * 60.0 : monkey.events() >= options.events;
}

/// Breaks the game the three ways --sabotage promises; false while there is no idle wardrobe to break.
bool sabotageWardrobe(engine::World& world)
{
    engine::GameObject* character = world.find("ravlo");
    auto* left = character ? character->getComponent<BoxAnimLeft>() : nullptr;
    auto* right = character ? character->getComponent<BoxAnimRight>() : nullptr;
    if (world.sceneName() != "Main" || !left || !right || !left->ready() || !right->ready() ||
        !left->contentPanel)
        return false;
    for (int i = 0; i < left->contentPanel->childCount(); ++i)
    {
        engine::GameObject* button = left->contentPanel->child(i);
        auto* sample = button->getComponent<SampleButton>();
        auto* icon = button->child(0) ? button->child(0)->getComponent<engine::UiImage>() : nullptr;
        if (!sample || !icon || !icon->enabled())
            continue;
        icon->setEnabled(false);
        world.createObject("Object_" + std::to_string(sample->id));
        world.createObject("Object_" + std::to_string(sample->id));
        right->pullObject = 99;
        std::printf("soak: sabotaged item %d of the left box at frame %lld\n", sample->id,
                    world.frameCount());
        return true;
    }
    return false;
}

void noteErrors(const engine::log::Capture& capture, Outcome& outcome)
{
    for (const engine::log::Line& line : capture.lines())
        if (line.error)
            ++outcome.errorLines[line.text.substr(0, 160)];
}

Outcome runSeed(const Options& options, std::uint64_t seed, soak::Invariants& invariants)
{
    Outcome outcome;
    const fs::path home = fs::temp_directory_path() / ("ravlo-soak-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(home, ec);
    fs::create_directories(home, ec);
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", home.c_str(), 1);
    ::setenv("XDG_PICTURES_DIR", (home / "Pictures").c_str(), 1);

    engine::AppOptions appOptions;
    appOptions.headless = true;
    appOptions.width = options.width;
    appOptions.height = options.height;
    auto capture = std::make_unique<engine::log::Capture>();
    {
        engine::App app(appOptions);
        if (!app.ok())
        {
            std::fprintf(stderr, "soak: the game could not be set up\n");
            std::exit(2);
        }
        engine::World& world = app.world();
        world.random().seed(seed);
        if (!app.startFirstScene())
        {
            std::fprintf(stderr, "soak: the first scene could not be built\n");
            std::exit(2);
        }
        soak::Monkey monkey(world, seed);
        long long settleUntil = -1;
        long nextProgress = kProgressEvents;
        bool sabotaged = false;
        int sampledLoad = -1;
        int samples = 0;
        const auto started = std::chrono::steady_clock::now();
        while (settleUntil < 0 || world.frameCount() < settleUntil)
        {
            if (settleUntil < 0)
                monkey.beforeFrame();
            app.frame(kFrame);
            const bool quiet =
                !monkey.fingersDown() && world.frameCount() - monkey.lastTouchFrame() >= kQuietFrames;
            if (options.sabotage && !sabotaged && quiet && sabotageWardrobe(world))
            {
                sabotaged = true;
                settleUntil = world.frameCount() + 2 * kQuietFrames;
            }
            const long before = invariants.failures();
            invariants.check(world, quiet);
            if (before == 0 && invariants.failures() > 0 && !options.dumpFolder.empty())
                writeFailure(options.dumpFolder, seed, world, monkey, invariants);
            if (!options.stopOnLog.empty() && capture->contains(options.stopOnLog))
            {
                std::printf("soak: \"%s\" logged at frame %lld\n", options.stopOnLog.c_str(),
                            world.frameCount());
                if (!options.dumpFolder.empty())
                    writeFailure(options.dumpFolder, seed, world, monkey, invariants);
                break;
            }
            if (settleUntil < 0 && playedEnough(options, monkey, world) && !monkey.fingersDown() &&
                !options.sabotage)
                settleUntil = world.frameCount() + 2 * kQuietFrames;
            if (monkey.events() >= nextProgress)
            {
                const double seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
                std::printf(
                    "soak: seed %llu: %ld events, %lld frames, %ld invariant failures, %.0f s, %ld MiB\n",
                    static_cast<unsigned long long>(seed), monkey.events(), world.frameCount(),
                    invariants.failures(), seconds, statusMiB());
                std::fflush(stdout);
                nextProgress += kProgressEvents;
            }
            if (options.minutes > 0)
                sampleAtOnePoint(world, sampledLoad, samples);
            if (options.minutes > 0 && world.frameCount() % kMinuteFrames == 0)
            {
                std::printf("soak: minute %lld: %lld frames, %d scene loads, %ld MiB resident, "
                            "%ld MiB at most, %.1f MiB live heap\n",
                            world.frameCount() / kMinuteFrames, world.frameCount(), world.sceneLoads(),
                            statusMiB(), statusMiB("VmHWM"), liveHeapMiB());
                std::fflush(stdout);
            }
            if (world.frameCount() % kChunkFrames == 0)
            {
                noteErrors(*capture, outcome);
                capture = std::make_unique<engine::log::Capture>();
                outcome.photos += collectPhotos(home);
            }
        }
        outcome.events = monkey.events();
        outcome.frames = world.frameCount();
        outcome.gameSeconds = world.time();
        outcome.sceneLoads = world.sceneLoads();
    }
    noteErrors(*capture, outcome);
    capture.reset();
    outcome.photos += collectPhotos(home);
    fs::remove_all(home, ec);
    return outcome;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options))
    {
        std::fprintf(stderr, "usage: ravlo_soak [--seed N] [--seeds K] [--events N | --minutes M] "
                             "[--window WxH] [--content DIR] [--dump DIR] [--log] [--sabotage]\n");
        return 2;
    }
    engine::tuneAllocator();
    engine::registerEngineTypes();
    registerGameTypes();
    engine::describeGame(ravloGame());
    engine::log::setEcho(options.log);
    engine::setContentRoot(options.content);
    long totalFailures = 0;
    bool caughtSabotage = false;
    for (int run = 0; run < options.seeds; ++run)
    {
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(run);
        const std::string length = options.minutes > 0 ? "--minutes " + std::to_string(options.minutes)
                                                       : "--events " + std::to_string(options.events);
        std::printf("soak: seed %llu (replay: ravlo_soak --seed %llu %s)\n",
                    static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed),
                    length.c_str());
        std::fflush(stdout);
        soak::Invariants invariants;
        const auto start = std::chrono::steady_clock::now();
        const Outcome outcome = runSeed(options, seed, invariants);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf(
            "soak: seed %llu: %ld events, %lld frames (%.0f s of game time), %d scene loads, %ld photos, "
            "%ld dressing actions, %ld quiet checks, %ld invariant failures, %.1f s\n",
            static_cast<unsigned long long>(seed), outcome.events, outcome.frames, outcome.gameSeconds,
            outcome.sceneLoads, outcome.photos, invariants.dressingActions(), invariants.quietChecks(),
            invariants.failures(), seconds);
        for (const auto& [kind, count] : invariants.failuresByKind())
            std::printf("  %-34s %ld\n", kind.c_str(), count);
        for (const std::string& message : invariants.firstMessages())
            std::printf("  FAILED %s\n", message.c_str());
        if (!outcome.errorLines.empty())
        {
            std::printf("  error lines in the log:\n");
            for (const auto& [text, count] : outcome.errorLines)
                std::printf("    %6ld x %s\n", count, text.c_str());
        }
        std::fflush(stdout);
        totalFailures += invariants.failures();
        const auto& kinds = invariants.failuresByKind();
        caughtSabotage = kinds.count("garment lost") && kinds.count("two drag objects of one item") &&
                         kinds.count("pullObject not back to 0");
    }
    std::printf("soak: %d seed(s), %ld invariant failures\n", options.seeds, totalFailures);
    if (options.sabotage)
        return caughtSabotage ? 0 : 1;
    return totalFailures == 0 ? 0 : 1;
}
