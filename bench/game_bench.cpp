// The game's own benchmarks and the measuring drivers behind bench/run.sh.
//
// Every measured state is reached by playing a scenario script (bench/scripts/*.txt) through the real
// scenes. "The drag" is bench/scripts/drag.txt: "Main" with the child dressed, both item panels open and
// full, and a garment lifted by a long press whose finger stays down; each measured frame then moves
// that finger a little, so the drag stays in progress.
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
//                         1280x720 or WxH), then runs N whole frames with callgrind's instrumentation on;
//                         with "whole", each of them is drawn whole instead of only where it changed (the
//                         bare program's way, to compare the drawing itself);
//   --callgrind-script-frames FIRST COUNT SCRIPT [WxH]  plays SCRIPT headless with drawing and counts
//                         frames FIRST to FIRST + COUNT - 1 (numbered as --frame-times numbers them), each
//                         in a dump of its own named "frame N" (run it under valgrind --tool=callgrind
//                         --instr-atstart=no --separate-threads=yes: the main thread's file per dump);
//   --draw-list FILE [SCRIPT [WxH]]  plays the drag (or SCRIPT) headless and writes what the renderer draws
//   in
//                         the next frame, in the bare program's sprite list format (see bare.cpp);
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
#include <map>
#include <memory>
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

/// The game headless with drawing: the real App.
struct DrawnGame
{
    std::unique_ptr<App> app;
    bool ready = false;

    explicit DrawnGame(const fs::path& script, Screen size = {kWidth, kHeight})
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
        host.step = [this] { app->frame(kStep); };
        ready = play(script, host);
    }
    World& world() { return app->world(); }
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

/// Whole frames (step, drawing, present) under callgrind; a finger held down by the script keeps moving.
__attribute__((noinline)) void measuredFrames(DrawnGame& game, HeldFinger& finger, bool fingerDown,
                                              int frames, bool whole = false)
{
    for (int i = 0; i < frames; ++i)
    {
        if (fingerDown)
            finger.move(game.world());
        if (whole)
            game.world().system<Renderer>()->redrawWhole();
        game.app->frame(kStep);
    }
}

int callgrindFrames(int frames, const fs::path& script, Screen size, bool whole)
{
    DrawnGame game(script, size);
    if (!game.ready)
        return 1;
    const auto& touches = game.world().input().touches();
    bool fingerDown = std::any_of(touches.begin(), touches.end(),
                                  [](const Touch& touch) { return touch.fingerId == kDragFinger; });
    HeldFinger finger{heldFingerPosition(game.world())};
    measuredFrames(game, finger, fingerDown, 30);
    // The steady frame: every picture the worker makes for the screen is in.
    auto* renderer = game.world().system<Renderer>();
    for (int wait = 0; wait < 600 && renderer->preparing() > 0; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        measuredFrames(game, finger, fingerDown, 1);
    }
    measuredFrames(game, finger, fingerDown, 2);
    CALLGRIND_START_INSTRUMENTATION;
    CALLGRIND_ZERO_STATS;
    measuredFrames(game, finger, fingerDown, frames, whole);
    CALLGRIND_STOP_INSTRUMENTATION;
    std::printf("frames=%d quads=%d\n", frames, game.world().system<Renderer>()->quadsDrawn());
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
};

std::string listName(const Sprite& sprite)
{
    std::string name = sprite.name().empty() ? "unnamed" : sprite.name();
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
}

bool writeList(const fs::path& file, const std::vector<ListedSprite>& sprites, const std::string& heading)
{
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (!out)
        return false;
    std::fprintf(out, "# %s\n# name texture_w texture_h x y w h angle\n", heading.c_str());
    for (const ListedSprite& s : sprites)
        std::fprintf(out, "%s %d %d %.2f %.2f %.2f %.2f %.3f\n", s.name.c_str(), s.textureWidth,
                     s.textureHeight, s.x, s.y, s.w, s.h, s.angle);
    std::fclose(out);
    return true;
}

/// What the renderer draws this frame, in its order (the engine's draw list), as screen rectangles
/// from the top-left.
std::vector<ListedSprite> drawnSprites(World& world, float pixelsPerUnit, int largestTexture)
{
    Camera* camera = Camera::main(world);
    if (!camera)
        return {};
    std::vector<ListedSprite> listed;
    for (const DrawItem& item : drawList(world, *camera))
    {
        TexturedQuad placed = placeOnScreen(item.quad, *camera, world.screen().height, nullptr);
        const Vec2(&c)[4] = placed.corners;
        ListedSprite entry;
        Screen texture = textureSize(*item.quad.sprite, pixelsPerUnit, largestTexture);
        entry.name = listName(*item.quad.sprite);
        entry.textureWidth = texture.width;
        entry.textureHeight = texture.height;
        entry.w = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
        entry.h = std::hypot(c[3].x - c[0].x, c[3].y - c[0].y);
        entry.x = (c[0].x + c[2].x) / 2 - entry.w / 2;
        entry.y = (c[0].y + c[2].y) / 2 - entry.h / 2;
        entry.angle = std::atan2(c[1].y - c[0].y, c[1].x - c[0].x) * 180.0f / 3.14159265f;
        listed.push_back(entry);
    }
    return listed;
}

int drawList(const fs::path& file, const fs::path& script, Screen size)
{
    DrawnGame game(script, size);
    if (!game.ready)
        return 1;
    HeldFinger finger{heldFingerPosition(game.world())};
    finger.move(game.world());
    game.app->frame(kStep);
    auto* renderer = game.world().system<Renderer>();
    std::vector<ListedSprite> sprites =
        drawnSprites(game.world(), renderer->pixelsPerUnit(), renderer->largestPicture());
    if (static_cast<int>(sprites.size()) != renderer->quadsDrawn())
        std::fprintf(stderr, "warning: %zu sprites listed, the renderer drew %d\n", sprites.size(),
                     renderer->quadsDrawn());
    std::printf("quads=%d\n", renderer->quadsDrawn());
    return writeList(file, sprites, "drawn in one frame of the drag") ? 0 : 1;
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
        held[sprite.get()] = {listName(*sprite), texture.width, texture.height, 0, 0, 0, 0, 0};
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
    return writeList(file, largest, "held by the scene " + largestScene + " at its largest") ? 0 : 1;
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
        return drawList(argv[2], argc >= 4 ? fs::path(argv[3]) : dragScript(), sizeArgument(argc, argv, 4));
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
