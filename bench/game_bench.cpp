// The game's own benchmarks and the measuring drivers behind bench/run.sh.
//
// Every measured state is reached by playing a scenario script (bench/scripts/*.txt) through the real
// scenes. "The drag" is bench/scripts/drag.txt: "Main" with the child dressed, both item panels open and
// full, and a garment lifted by a long press whose finger stays down; each measured frame then moves
// that finger a little, so the drag stays in progress.
//
// The drawn games' frames are the same frames every run: after each frame the bench waits for the
// pictures the raster worker was asked for (a headless frame leaves it no time of its own), and the
// measured frames follow a fixed number of warm-up frames.
//
// Google Benchmark cases (run without a mode option):
//   MainFrame      one whole headless frame of the drag: input, components, physics, animation, drawing;
//   MainFrameStep  the world's frame step of the drag without drawing (components, physics, UI events,
//                  animation);
//   FindByName     World::find for the names the game looks up every frame, in the drag's scene.
// Modes (one per run):
//   --callgrind-steps N [--items K]  plays the drag without drawing, then runs N frame steps with
//                         callgrind's instrumentation on (run it under valgrind --tool=callgrind
//                         --instr-atstart=no); with --items, every item list holds K items (the lists'
//                         own items over again, numbered on), played from a copy of the content;
//   --callgrind-frames N [SCRIPT [WxH [whole]]]  plays the drag (or SCRIPT) headless with drawing (at
//                         1280x720 or WxH) and its warm-up, then runs N whole frames with callgrind's
//                         instrumentation on; with "whole", each of them is drawn whole instead of only
//                         where it changed (the bare program's way, to compare the drawing itself);
//   --callgrind-script-frames FIRST COUNT SCRIPT [WxH]  plays SCRIPT headless with drawing and counts
//                         frames FIRST to FIRST + COUNT - 1 (numbered as --frame-times numbers them), each
//                         in a dump of its own named "frame N" (run it under valgrind --tool=callgrind
//                         --instr-atstart=no --separate-threads=yes: the main thread's file per dump);
//   --draw-list FILE [SCRIPT [WxH [N]]]  plays the drag (or SCRIPT) as --callgrind-frames does and writes
//                         what the renderer draws in the N measured frames (20 unless told), after the
//                         turned pictures the scene drew before them, in the bare program's sprite list
//                         format (see bare.cpp);
//   --sprite-list FILE SCRIPT  plays SCRIPT headless and writes the sprites the scene holds at the frame
//                         where their textures are largest, in the same format (for the bare --load).
#include "Scripts/GameTypes.h"
#include "Scripts/PhotoAlbum.h"
#include "Scripts/RavloGame.h"
#include "app/App.h"
#include "engine/EngineTypes.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/headless/HeadlessDevices.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/physics/Physics2D.h"
#include "engine/platform/linux/FolderGallery.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/SdlRasterizer.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SurfaceRenderer.h"
#include "engine/render/TextureScale.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiImage.h"
#include "scenario/ScenarioRunner.h"

#include <benchmark/benchmark.h>
#include <valgrind/callgrind.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace engine;

namespace
{

constexpr float kStep = 1.0f / kScenarioFps;
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
/// The finger the drag script keeps down (its `touch down 1 ...` line).
constexpr int kDragFinger = 1;

fs::path benchFolder()
{
    return fs::path(RAVLO_SOURCE_DIR) / "bench";
}

/// This process's own user folders (data, cache, pictures, scenario output) under the temporary folder,
/// fresh when made so preferences and photos start empty, and removed when the process ends.
class BenchHome
{
  public:
    BenchHome() : path_(fs::temp_directory_path() / ("ravlo-bench-" + std::to_string(::getpid())))
    {
        std::error_code ec;
        fs::remove_all(path_, ec);
        fs::create_directories(path_, ec);
        ::setenv("XDG_DATA_HOME", path_.c_str(), 1);
        ::setenv("XDG_CACHE_HOME", path_.c_str(), 1);
        ::setenv("XDG_PICTURES_DIR", (path_ / "Pictures").c_str(), 1);
    }
    ~BenchHome()
    {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    BenchHome(const BenchHome&) = delete;
    BenchHome& operator=(const BenchHome&) = delete;

    /// The folder; owned by this object.
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

const BenchHome& benchHome()
{
    static const BenchHome home;
    return home;
}

/// A fresh user data folder for this process, so preferences and photos start empty.
void useFreshUserData()
{
    benchHome();
}

/// Plays a script to its end through a host; false (with the failures printed) when a line failed.
bool play(const fs::path& script, ScenarioHost& host)
{
    Scenario scenario;
    try
    {
        scenario = loadScenario(script);
    }
    catch (const ScenarioSyntaxError& error)
    {
        std::fprintf(stderr, "%s\n", error.what());
        return false;
    }
    host.outDir = benchHome().path() / "out";
    host.userData = userDataFolder();
    host.report = [](const std::string& failure) { std::fprintf(stderr, "FAILED %s\n", failure.c_str()); };
    return runScenario(scenario, host).passed();
}

/// Where the drag's finger is held; the measured frames rock it around there.
struct HeldFinger
{
    Vec2 at;
    int frame = 0;

    void move(World& world)
    {
        float dx = (frame++ % 2 == 0) ? 3.0f : -3.0f;
        at.x += dx;
        world.input().push({PointerInput::Kind::Move, kDragFinger, at, false});
    }
};

Vec2 heldFingerPosition(const World& world)
{
    for (const Touch& touch : world.input().touches())
        if (touch.fingerId == kDragFinger)
            return touch.position;
    return {kWidth / 2.0f, kHeight / 2.0f};
}

/// The longest wait for the worker's pictures after a frame.
constexpr std::chrono::milliseconds kLongestPictureWait{10000};

/// The game headless with drawing: the real App. Its frames are settled: after each one the pictures
/// the worker was asked for are made and taken in, so every run draws the same frames however loaded
/// the machine is (a window's worker has the time between frames for them; a headless one has none).
struct DrawnGame
{
    std::unique_ptr<App> app;
    bool ready = false;

    /// Called after each frame the script plays (and each frame() after), when set.
    std::function<void(DrawnGame&)> afterFrame;

    explicit DrawnGame(const fs::path& script, Screen size = {kWidth, kHeight},
                       std::function<void(DrawnGame&)> observer = {})
        : afterFrame(std::move(observer))
    {
        useFreshUserData();
        AppOptions options;
        options.headless = true;
        options.width = size.width;
        options.height = size.height;
        app = std::make_unique<App>(options);
        if (!app->ok())
            return;
        ScenarioHost host;
        host.world = &app->world();
        host.start = [this] { app->startFirstScene(); };
        host.step = [this] { frame(); };
        ready = play(script, host);
    }
    World& world() { return app->world(); }
    Renderer& renderer() { return *world().system<Renderer>(); }

    /// One frame, then the worker's pictures asked for so far made and uploaded, and the still pictures
    /// being resampled taken in.
    void frame()
    {
        app->frame(kStep);
        renderer().finishPreparing(kLongestPictureWait);
        renderer().finishResampling();
        if (afterFrame)
            afterFrame(*this);
    }
};

/// The game's frame step without drawing: the App's world and systems minus the renderer and captures.
struct UndrawnGame
{
    std::unique_ptr<World> world;
    bool ready = false;

    explicit UndrawnGame(const fs::path& script)
    {
        useFreshUserData();
        world = std::make_unique<World>();
        world->setScreen({kWidth, kHeight});
        std::shared_ptr<const ImageCodec> codec = createSdlImageCodec();
        world->setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        world->setService<Gallery>(createFolderGallery(userDataFolder(), codec));
        installHeadlessDevices(*world, codec);
        world->addSystem(std::make_unique<Physics2D>());
        world->addSystem(std::make_unique<EventSystem>());
        world->addSystem(std::make_unique<AnimationSystem>());
        world->setBuildOrder(readBuildOrder(scenesRoot()));
        world->setSceneBuilder(sceneBuilderFor(scenesRoot()));
        if (world->buildOrder().empty())
            return;
        ScenarioHost host;
        host.world = world.get();
        host.start = [this] { world->loadSceneNow(world->buildOrder().front()); };
        host.step = [this] { world->step(kStep); };
        ready = play(script, host);
    }
};

fs::path dragScript()
{
    return benchFolder() / "scripts" / "drag.txt";
}

/// The benchmarks' games: one at a time, as in the real program (the persistent sound player is one per
/// process), made on first use and ended before the program's statics go.
std::unique_ptr<DrawnGame> drawnGame;
std::unique_ptr<UndrawnGame> undrawnGame;
std::unique_ptr<DrawnGame> albumGame;

DrawnGame& theDrawnGame()
{
    if (!drawnGame)
    {
        undrawnGame.reset();
        albumGame.reset();
        drawnGame = std::make_unique<DrawnGame>(dragScript());
    }
    return *drawnGame;
}

UndrawnGame& theUndrawnGame()
{
    if (!undrawnGame)
    {
        drawnGame.reset();
        albumGame.reset();
        undrawnGame = std::make_unique<UndrawnGame>(dragScript());
    }
    return *undrawnGame;
}

/// Puts `count` photos of the game's screen size into the album folder of the bench's pictures folder.
void plantPhotos(int count)
{
    Image photo;
    photo.width = kWidth;
    photo.height = kHeight;
    photo.rgba.resize(static_cast<size_t>(kWidth) * kHeight * 4);
    for (size_t i = 0; i < photo.rgba.size(); ++i)
        photo.rgba[i] = static_cast<std::uint8_t>(i * 7 % 251);
    std::string error;
    const std::string bytes = createSdlImageCodec()->encode(photo, ImageFormat::Jpeg, error);
    const fs::path album = userPicturesFolder() / "Ravlo";
    fs::create_directories(album);
    for (int i = 0; i < count; ++i)
        if (FILE* file = std::fopen((album / ("Velkinor_" + std::to_string(i) + ".jpg")).c_str(), "wb"))
        {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
}

DrawnGame& theAlbumGame()
{
    if (!albumGame)
    {
        drawnGame.reset();
        undrawnGame.reset();
        useFreshUserData();
        plantPhotos(100);
        albumGame = std::make_unique<DrawnGame>(benchFolder() / "scripts" / "album.txt");
    }
    return *albumGame;
}

void MainFrame(benchmark::State& state)
{
    DrawnGame& game = theDrawnGame();
    if (!game.ready)
    {
        state.SkipWithError("the drag script failed");
        return;
    }
    HeldFinger finger{heldFingerPosition(game.world())};
    for (auto _ : state)
    {
        finger.move(game.world());
        game.app->frame(kStep);
    }
    if (auto* renderer = game.world().system<Renderer>())
        state.counters["quads"] = renderer->quadsDrawn();
}
BENCHMARK(MainFrame)->Unit(benchmark::kMicrosecond);

void MainFrameStep(benchmark::State& state)
{
    UndrawnGame& game = theUndrawnGame();
    if (!game.ready)
    {
        state.SkipWithError("the drag script failed");
        return;
    }
    HeldFinger finger{heldFingerPosition(*game.world)};
    for (auto _ : state)
    {
        finger.move(*game.world);
        game.world->step(kStep);
    }
}
BENCHMARK(MainFrameStep)->Unit(benchmark::kMicrosecond);

void FindByName(benchmark::State& state)
{
    UndrawnGame& game = theUndrawnGame();
    if (!game.ready)
    {
        state.SkipWithError("the drag script failed");
        return;
    }
    static const char* const names[] = {"AudioController", "Main Camera", "eyes",    "MainBG",
                                        "Panel",           "PanelOther",  "Button7", "Object_1"};
    for (auto _ : state)
        for (const char* name : names)
            benchmark::DoNotOptimize(game.world->find(name));
    state.SetItemsProcessed(state.iterations() * static_cast<long>(std::size(names)));
}
BENCHMARK(FindByName)->Unit(benchmark::kNanosecond);

/// The frame that opens the album on a hundred photos (the listing, a placeholder cell per photo, the
/// thumbnails queued for the worker, the page drawn); the album closes again between iterations.
void AlbumOpen(benchmark::State& state)
{
    DrawnGame& game = theAlbumGame();
    GameObject* page = game.ready ? game.world().findAll("AlbumPage").at(0) : nullptr;
    auto* album = page ? page->getComponent<PhotoAlbum>() : nullptr;
    if (!album)
    {
        state.SkipWithError("the album script failed");
        return;
    }
    for (auto _ : state)
    {
        album->openAlbum();
        game.app->frame(kStep);
        state.PauseTiming();
        album->closeAlbum();
        game.app->frame(kStep);
        state.ResumeTiming();
    }
    state.counters["photos"] = 100;
}
BENCHMARK(AlbumOpen)->Unit(benchmark::kMillisecond);

/// The measured frame steps under callgrind: collection is switched on around them only.
__attribute__((noinline)) void measuredSteps(World& world, HeldFinger& finger, int steps)
{
    for (int i = 0; i < steps; ++i)
    {
        finger.move(world);
        world.step(kStep);
    }
}

int callgrindSteps(int steps)
{
    UndrawnGame game(dragScript());
    if (!game.ready)
        return 1;
    HeldFinger finger{heldFingerPosition(*game.world)};
    measuredSteps(*game.world, finger, 30);
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    measuredSteps(*game.world, finger, steps);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("steps=%d objects=%zu\n", steps, game.world->findAll("").size());
    return 0;
}

/// The item lines of an item list ("<Item>...</Item>", one a line).
std::vector<std::string> itemLines(const fs::path& list)
{
    std::vector<std::string> lines;
    std::ifstream in(list);
    for (std::string line; std::getline(in, line);)
        if (line.find("<Item>") != std::string::npos)
            lines.push_back(line);
    return lines;
}

/// Rewrites an item list to hold `count` items: its own over again, with ids 1 to count.
bool lengthenItemList(const fs::path& list, int count)
{
    std::vector<std::string> items = itemLines(list);
    if (items.empty())
        return false;
    std::ofstream out(list);
    out << "<Items>\n";
    for (int id = 1; id <= count; ++id)
    {
        std::string line = items[static_cast<size_t>(id - 1) % items.size()];
        size_t open = line.find("<id>") + 4;
        size_t close = line.find("</id>");
        out << line.substr(0, open) << id << line.substr(close) << "\n";
    }
    out << "</Items>\n";
    return static_cast<bool>(out);
}

/// A copy of the content (in `root`) whose item lists hold `count` items each; the roots point at it.
bool useContentWithItems(const fs::path& root, int count)
{
    fs::create_directories(root);
    fs::copy(dataRoot(), root / "data", fs::copy_options::recursive);
    fs::copy(scenesRoot(), root / "scenes", fs::copy_options::recursive);
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "data"))
        if (entry.path().extension() == ".xml" && !lengthenItemList(entry.path(), count))
            return false;
    setContentRoot(root);
    return true;
}

/// Frames played after the script, its finger moving as in the measured frames, before those: a fixed
/// number, so that the measured frames are the same frames every run.
constexpr int kWarmUpFrames = 32;
/// The measured frames a draw list holds unless told otherwise (bench/run.sh counts 20).
constexpr int kMeasuredFrames = 20;

/// A script played headless with drawing up to its measured frames: the script, then the warm-up.
struct MeasuredPlay
{
    DrawnGame game;
    /// The script's last line keeps the drag's finger down; each frame then moves it.
    bool fingerDown = false;
    HeldFinger finger;

    MeasuredPlay(const fs::path& script, Screen size, std::function<void(DrawnGame&)> afterFrame = {})
        : game(script, size, std::move(afterFrame))
    {
        if (!game.ready)
            return;
        const auto& touches = game.world().input().touches();
        fingerDown = std::any_of(touches.begin(), touches.end(),
                                 [](const Touch& touch) { return touch.fingerId == kDragFinger; });
        finger = {heldFingerPosition(game.world())};
        for (int i = 0; i < kWarmUpFrames; ++i)
            next();
        if (game.renderer().preparing() > 0)
            std::fprintf(stderr, "warning: %d pictures still being made after the warm-up\n",
                         game.renderer().preparing());
    }

    /// The next frame (drawn whole with `whole`, as the bare program draws its frames).
    void next(bool whole = false)
    {
        if (fingerDown)
            finger.move(game.world());
        if (whole)
            game.renderer().redrawWhole();
        game.frame();
    }
};

/// The measured frames (step, drawing, present, and the worker's pictures asked for in them).
__attribute__((noinline)) void measuredFrames(MeasuredPlay& play, int frames, bool whole)
{
    for (int i = 0; i < frames; ++i)
        play.next(whole);
}

int callgrindFrames(int frames, const fs::path& script, Screen size, bool whole)
{
    MeasuredPlay play(script, size);
    if (!play.game.ready)
        return 1;
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    measuredFrames(play, frames, whole);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("frames=%d quads=%d\n", frames, play.game.renderer().quadsDrawn());
    return 0;
}

/// Plays a script whole, counting the chosen frames of it under callgrind, one dump a frame.
int callgrindScriptFrames(int first, int count, const fs::path& script, Screen size)
{
    useFreshUserData();
    AppOptions options;
    options.headless = true;
    options.width = size.width;
    options.height = size.height;
    App app(options);
    if (!app.ok())
        return 1;
    int frame = 0;
    ScenarioHost host;
    host.world = &app.world();
    host.start = [&] { app.startFirstScene(); };
    host.step = [&]
    {
        const bool counted = ++frame >= first && frame < first + count;
        if (counted)
        {
            CALLGRIND_START_INSTRUMENTATION;
            CALLGRIND_ZERO_STATS;
        }
        app.frame(kStep);
        if (counted)
        {
            CALLGRIND_DUMP_STATS_AT(("frame " + std::to_string(frame)).c_str());
            CALLGRIND_STOP_INSTRUMENTATION;
        }
    };
    const bool passed = play(script, host);
    std::printf("frames=%d\n", frame);
    return passed ? 0 : 1;
}

/// A size written WxH; the default when it is not one.
Screen sizeArgument(int argc, char** argv, int at)
{
    int w = 0, h = 0;
    if (argc > at && std::sscanf(argv[at], "%dx%d", &w, &h) == 2 && w > 0 && h > 0)
        return {w, h};
    return {kWidth, kHeight};
}

/// One line of the bare program's sprite list.
struct ListedSprite
{
    std::string name;
    int textureWidth = 0, textureHeight = 0;
    float x = 0, y = 0, w = 0, h = 0, angle = 0;
    /// Drawn flipped top to bottom before it is turned (a picture mirrored left to right, turned half
    /// round).
    bool mirrored = false;
    Color8 tint{};
    std::optional<PixelRect> clip{};

    bool turned() const { return mirrored || angle != 0; }
};

std::string listName(const Sprite& sprite)
{
    std::string name = sprite.name().empty() ? "unnamed" : sprite.name();
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

void writeSprite(std::FILE* out, const ListedSprite& s)
{
    std::fprintf(out, "%s %d %d %.2f %.2f %.2f %.2f %.3f", s.name.c_str(), s.textureWidth, s.textureHeight,
                 s.x, s.y, s.w, s.h, s.angle);
    if (s.mirrored)
        std::fputs(" mirrored", out);
    if (const Color8 c = s.tint; c != Color8{})
        std::fprintf(out, " tint=%02x%02x%02x%02x", c.r, c.g, c.b, c.a);
    if (s.clip)
        std::fprintf(out, " clip=%d,%d,%d,%d", s.clip->x, s.clip->y, s.clip->width, s.clip->height);
    std::fputc('\n', out);
}

/// Writes a sprite list: the sprites (one frame), or, with `frames`, the turned sprites drawn before
/// them after an "ahead" line and each frame after a "frame" line.
bool writeList(const fs::path& file, const std::string& heading, const std::vector<ListedSprite>& sprites,
               const std::vector<std::vector<ListedSprite>>& frames = {})
{
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
        return false;
    std::fprintf(out,
                 "# %s\n# name texture_w texture_h x y w h angle [mirrored] [tint=RRGGBBAA] [clip=X,Y,W,H]\n",
                 heading.c_str());
    if (!frames.empty())
        std::fputs("ahead\n", out);
    for (const ListedSprite& sprite : sprites)
        writeSprite(out, sprite);
    for (const std::vector<ListedSprite>& frame : frames)
    {
        std::fputs("frame\n", out);
        for (const ListedSprite& sprite : frame)
            writeSprite(out, sprite);
    }
    return std::fclose(out) == 0;
}

/// A placed quad as a listed sprite: its rectangle (from the top-left) and turn as SDL's copy draws it.
ListedSprite listedQuad(const TexturedQuad& placed)
{
    const Vec2(&c)[4] = placed.corners;
    const Vec2 along = c[1] - c[0], up = c[3] - c[0];
    ListedSprite entry;
    entry.w = std::hypot(along.x, along.y);
    entry.h = std::hypot(up.x, up.y);
    entry.x = (c[0].x + c[2].x) / 2 - entry.w / 2;
    entry.y = (c[0].y + c[2].y) / 2 - entry.h / 2;
    const float radians = std::atan2(along.y, along.x);
    entry.mirrored = up.x * std::sin(radians) - up.y * std::cos(radians) < 0;
    const float degrees = radians * 180.0f / 3.14159265f;
    entry.angle = entry.mirrored || std::abs(degrees) >= 1e-3f ? degrees : 0.0f;
    entry.tint = placed.color;
    entry.clip = placed.clip;
    return entry;
}

/// What the renderer draws this frame, in its order (the engine's draw list).
std::vector<ListedSprite> drawnSprites(World& world, float pixelsPerUnit, int largestTexture)
{
    Camera* camera = Camera::main(world);
    if (!camera)
        return {};
    std::vector<ListedSprite> listed;
    for (const DrawItem& item : drawList(world, *camera))
    {
        ListedSprite entry = listedQuad(placeOnScreen(item.quad, *camera, world.screen().height, nullptr));
        Screen texture = textureSize(*item.quad.sprite, pixelsPerUnit, largestTexture);
        entry.name = listName(*item.quad.sprite);
        entry.textureWidth = texture.width;
        entry.textureHeight = texture.height;
        listed.push_back(entry);
    }
    return listed;
}

/// The frame the game just drew, listed.
std::vector<ListedSprite> listedFrame(DrawnGame& game)
{
    Renderer& renderer = game.renderer();
    std::vector<ListedSprite> sprites =
        drawnSprites(game.world(), renderer.pixelsPerUnit(), renderer.largestPicture());
    if (static_cast<int>(sprites.size()) != renderer.quadsDrawn())
        std::fprintf(stderr, "warning: %zu sprites listed, the renderer drew %d\n", sprites.size(),
                     renderer.quadsDrawn());
    return sprites;
}

/// The turned sprites drawn in the frames of the current scene so far, each turn (the picture, its
/// whole-pixel size, its angle to the device's quarter degree, its mirroring) once: the turns the
/// game may still hold when its measured frames start.
class TurnsDrawn
{
  public:
    void add(DrawnGame& game)
    {
        if (game.world().sceneLoads() != loads_)
            turns_.clear();
        loads_ = game.world().sceneLoads();
        Renderer& renderer = game.renderer();
        for (const ListedSprite& sprite :
             drawnSprites(game.world(), renderer.pixelsPerUnit(), renderer.largestPicture()))
            if (sprite.turned() &&
                std::none_of(turns_.begin(), turns_.end(),
                             [&](const ListedSprite& seen) { return sameTurn(seen, sprite); }))
                turns_.push_back(sprite);
    }
    const std::vector<ListedSprite>& turns() const { return turns_; }

  private:
    static bool sameTurn(const ListedSprite& a, const ListedSprite& b)
    {
        auto step = [](float degrees) { return std::lround(degrees / 0.25f); };
        return a.name == b.name && a.textureWidth == b.textureWidth && a.textureHeight == b.textureHeight &&
               std::trunc(a.w) == std::trunc(b.w) && std::trunc(a.h) == std::trunc(b.h) &&
               step(a.angle) == step(b.angle) && a.mirrored == b.mirrored;
    }

    std::vector<ListedSprite> turns_;
    int loads_ = -1;
};

/// Writes the measured frames of a script as the game draws them, after the turns it drew before them.
int drawList(const fs::path& file, const fs::path& script, Screen size, int frames)
{
    TurnsDrawn before;
    MeasuredPlay play(script, size, [&](DrawnGame& game) { before.add(game); });
    if (!play.game.ready)
        return 1;
    play.game.afterFrame = nullptr;
    std::vector<std::vector<ListedSprite>> listed;
    for (int i = 0; i < frames; ++i)
    {
        play.next();
        listed.push_back(listedFrame(play.game));
    }
    std::printf("quads=%d frames=%d turns_before=%zu\n", play.game.renderer().quadsDrawn(), frames,
                before.turns().size());
    return writeList(file, "drawn in the measured frames of " + script.filename().string(), before.turns(),
                     listed)
               ? 0
               : 1;
}

/// The sprites held by the scene's picture components (active or not), each once, at texture size.
std::vector<ListedSprite> heldSprites(World& world, float pixelsPerUnit, int largestTexture, long long& bytes)
{
    std::map<const Sprite*, ListedSprite> held;
    auto add = [&](const SpriteRef& sprite)
    {
        if (!sprite || sprite->sourceWidth() <= 0 || held.count(sprite.get()))
            return;
        Screen texture = textureSize(*sprite, pixelsPerUnit, largestTexture);
        ListedSprite& entry = held[sprite.get()];
        entry.name = listName(*sprite);
        entry.textureWidth = texture.width;
        entry.textureHeight = texture.height;
    };
    world.visit(
        [&](GameObject& object)
        {
            for (Component* component : object.components())
            {
                if (auto* r = dynamic_cast<SpriteRenderer*>(component))
                    add(r->sprite);
                else if (auto* i = dynamic_cast<UiImage*>(component))
                    add(i->sprite);
                else if (auto* s = dynamic_cast<SurfaceRenderer*>(component))
                    add(s->picture);
            }
        });
    std::vector<ListedSprite> listed;
    bytes = 0;
    for (auto& [sprite, entry] : held)
    {
        bytes += 4LL * entry.textureWidth * entry.textureHeight;
        listed.push_back(entry);
    }
    return listed;
}

int spriteList(const fs::path& file, const fs::path& script)
{
    useFreshUserData();
    AppOptions options;
    options.headless = true;
    options.width = kWidth;
    options.height = kHeight;
    App app(options);
    if (!app.ok())
        return 1;
    std::vector<ListedSprite> largest;
    long long largestBytes = -1;
    std::string largestScene;
    ScenarioHost host;
    host.world = &app.world();
    host.start = [&] { app.startFirstScene(); };
    host.step = [&]
    {
        app.frame(kStep);
        long long bytes = 0;
        float ppu = app.world().system<Renderer>()->pixelsPerUnit();
        std::vector<ListedSprite> held = heldSprites(app.world(), ppu > 0 ? ppu : kHeight / 10.0f,
                                                     app.world().system<Renderer>()->largestPicture(), bytes);
        if (bytes > largestBytes)
        {
            largestBytes = bytes;
            largest = std::move(held);
            largestScene = app.world().sceneName();
        }
    };
    if (!play(script, host))
        return 1;
    std::printf("sprites=%zu texture_bytes=%lld scene=%s\n", largest.size(), largestBytes,
                largestScene.c_str());
    return writeList(file, "held by the scene " + largestScene + " at its largest", largest) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    registerEngineTypes();
    registerGameTypes();
    describeGame(ravloGame());
    setRasterizer(createSdlRasterizer());
    if (!std::getenv(contentFolderVariable().c_str()))
        setContentRoot(RAVLO_SOURCE_DIR);
    if (argc >= 3 && std::strcmp(argv[1], "--callgrind-steps") == 0)
    {
        if (argc < 5 || std::strcmp(argv[3], "--items") != 0)
            return callgrindSteps(std::max(1, std::atoi(argv[2])));
        fs::path content = fs::temp_directory_path() / ("ravlo-bench-items-" + std::to_string(::getpid()));
        int status = useContentWithItems(content, std::atoi(argv[4]))
                         ? callgrindSteps(std::max(1, std::atoi(argv[2])))
                         : 1;
        std::error_code ignored;
        fs::remove_all(content, ignored);
        return status;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--callgrind-frames") == 0)
        return callgrindFrames(std::max(1, std::atoi(argv[2])), argc >= 4 ? fs::path(argv[3]) : dragScript(),
                               sizeArgument(argc, argv, 4), argc >= 6 && std::strcmp(argv[5], "whole") == 0);
    if (argc >= 5 && std::strcmp(argv[1], "--callgrind-script-frames") == 0)
        return callgrindScriptFrames(std::atoi(argv[2]), std::max(1, std::atoi(argv[3])), argv[4],
                                     sizeArgument(argc, argv, 5));
    if (argc >= 3 && std::strcmp(argv[1], "--draw-list") == 0)
        return drawList(argv[2], argc >= 4 ? fs::path(argv[3]) : dragScript(), sizeArgument(argc, argv, 4),
                        argc >= 6 ? std::max(1, std::atoi(argv[5])) : kMeasuredFrames);
    if (argc >= 4 && std::strcmp(argv[1], "--sprite-list") == 0)
        return spriteList(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    drawnGame.reset();
    undrawnGame.reset();
    albumGame.reset();
    return 0;
}
