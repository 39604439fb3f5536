// What the speed work must not change: lookups by name through the world's index find what a walk of the
// scene would; an SVG sprite's size is read without rasterising it and equals the rasterised picture's
// size; a scene's pictures made ahead are the ones its file names and draw the same; pictures kept on
// disk come back whole or not at all; the benchmark options of the program are read or refused.
#include "app/App.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/ComponentCast.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/physics/Collider2D.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/Window.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/reflect/SceneSprites.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/Preload.h"
#include "engine/render/RasterCache.h"
#include "engine/render/RasterWorker.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace
{

// The source tree's folder, given by the build. Tests that point the content root elsewhere set it
// back to this.
const fs::path kSourceRoot = RAVLO_SOURCE_DIR;

/// What find must return: the first object of that name met by a depth-first walk in scene order,
/// skipping inactive subtrees.
GameObject* walkFind(const World& world, const std::string& name)
{
    // The visit does not stop at a match, so `found` is tested first to keep the earliest one. An
    // inactive subtree is still walked here, but activeInHierarchy() rules out each object under
    // an inactive parent.
    GameObject* found = nullptr;
    world.visit(
        [&](GameObject& object)
        {
            if (!found && object.name() == name && object.activeInHierarchy())
                found = &object;
        });
    return found;
}

// Several objects share a name on purpose: each edit changes which of them should be found, so an
// index that is not updated gives the previous answer.
TEST(NameIndex, FindIsTheFirstActiveObjectInSceneOrderThroughRenamesActivationAndDestroys)
{
    World world;
    GameObject* a = world.createObject("x");
    GameObject* aChild = world.createObject("x", a);
    GameObject* b = world.createObject("b");
    GameObject* bChild = world.createObject("y", b);
    GameObject* c = world.createObject("y");
    GameObject* late = world.createObject("w", c);
    // Created after `late`, yet it comes first in scene order, because its ancestor `a` precedes
    // `c`.
    GameObject* early = world.createObject("w", aChild);

    EXPECT_EQ(world.find("x"), a) << "a parent comes before its child";
    EXPECT_EQ(world.find("y"), bChild);
    EXPECT_EQ(world.find("w"), early) << "scene order, not creation order";
    EXPECT_EQ(world.find("nobody"), nullptr);

    b->setActive(false);
    EXPECT_EQ(world.find("y"), c) << "an inactive parent hides its children";
    // Hides `a`, `aChild` and `early` together: no active "x" is left, and "w" falls to `late`
    // under `c`.
    a->setActive(false);
    EXPECT_EQ(world.find("x"), nullptr);
    EXPECT_EQ(world.find("w"), late);
    a->setActive(true);

    a->setName("z");
    EXPECT_EQ(world.find("z"), a);
    EXPECT_EQ(world.find("x"), aChild) << "a rename leaves the old name";

    // Takes `early` out of the subtree of `aChild`, so the destroy below does not reach it.
    early->setParent(c);
    EXPECT_EQ(world.find("w"), late) << "moved under c, after c's first child";

    // "x" must be gone before any step has run. The pointer is cleared next and not used again.
    world.destroy(aChild);
    EXPECT_EQ(world.find("x"), nullptr) << "destroyed objects leave the lookups at once";
    aChild = nullptr;
    world.step(1.0f / 60);
    // A name whose earlier holder was destroyed must work again for a new object.
    GameObject* again = world.createObject("x");
    EXPECT_EQ(world.find("x"), again);
    std::string_view view = "again";
    again->setName(std::string(view));
    EXPECT_EQ(world.find(view), again) << "looked up by string_view";
}

// Compares the index with the plain walk after every single edit, so a failure names the step that
// broke it.
TEST(NameIndex, FindAgreesWithAWalkOfTheSceneUnderRandomEdits)
{
    // Five names for many objects, so duplicates are common and the order among them matters.
    const std::vector<std::string> names = {"Panel", "Button7", "eyes", "Icon", "Content"};
    // The fixed seed gives the same edits in each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    World world;
    std::vector<GameObject*> living;
    for (int step = 0; step < 3000; ++step)
    {
        // With nothing living, the step has to create. Otherwise two draws in six create and one
        // in eighteen destroys, so the scene grows. A new parent is drawn from all living objects,
        // which can pick the object itself or one below it.
        size_t op = living.empty() ? 0 : pick(6);
        if (op <= 1)
            living.push_back(
                world.createObject(names[pick(names.size())],
                                   living.empty() || pick(4) == 0 ? nullptr : living[pick(living.size())]));
        else if (op == 2)
            living[pick(living.size())]->setActive(pick(3) != 0);
        else if (op == 3)
            living[pick(living.size())]->setName(names[pick(names.size())]);
        else if (op == 4)
            living[pick(living.size())]->setParent(pick(3) == 0 ? nullptr : living[pick(living.size())]);
        else if (pick(3) == 0)
        {
            // Destroying an object also ends its descendants, so every dead pointer is dropped,
            // not just the one picked. This has to happen before world.step, while alive() can
            // still be asked through those pointers.
            world.destroy(living[pick(living.size())]);
            std::erase_if(living, [](GameObject* object) { return !object->alive(); });
        }
        for (const std::string& name : names)
            ASSERT_EQ(world.find(name), walkFind(world, name)) << "step " << step << ", " << name;
        // Stepping once in a hundred edits means that most lookups run while destroyed objects
        // have not yet been through a step.
        if (step % 100 == 0)
            world.step(1.0f / 60);
    }
}

// Uses dynamic_cast as the reference, for casts to a base, to an unrelated type and to the
// component's own type.
TEST(ComponentCast, GivesDynamicCastsAnswerForBasesCrossCastsAndStrangers)
{
    World world;
    GameObject* object = world.createObject("o");
    std::vector<Component*> components = {object->addComponent<SpriteRenderer>(),
                                          object->addComponent<UiImage>(),
                                          object->addComponent<BoxCollider2D>(),
                                          object->addComponent<Camera>(), object->addComponent<Animation>()};
    // The second round asks the same questions again, so an answer remembered from the first must
    // be as right as a fresh one.
    for (int round = 0; round < 2; ++round)
        for (Component* component : components)
        {
            SCOPED_TRACE(component->typeName());
            // The pointers themselves are compared, not just whether the cast succeeds: a base
            // that is not the first one can lie at another address than the component.
            EXPECT_EQ(componentCast<Drawable>(component), dynamic_cast<Drawable*>(component));
            EXPECT_EQ(componentCast<Collider2D>(component), dynamic_cast<Collider2D*>(component));
            EXPECT_EQ(componentCast<SpriteRenderer>(component), dynamic_cast<SpriteRenderer*>(component));
            EXPECT_EQ(componentCast<Animator>(component), dynamic_cast<Animator*>(component));
            EXPECT_EQ(componentCast<Component>(component), component);
            const Component* constant = component;
            EXPECT_EQ(componentCast<Drawable>(constant), dynamic_cast<const Drawable*>(constant));
        }
    EXPECT_EQ(componentCast<Drawable>(static_cast<Component*>(nullptr)), nullptr);
    // The index counts matching components from 0 in the order they were added: the sprite
    // renderer is 0, the image 1, and there is no 2.
    EXPECT_NE(object->getComponent<Drawable>(1), nullptr) << "the image is the second drawable";
    EXPECT_EQ(object->getComponent<Drawable>(2), nullptr);
}

// "under hidden" is active itself and must be skipped because of its parent, while its parent's
// sibling "a2" is still visited.
TEST(NameIndex, VisitActiveSkipsInactiveObjectsWithTheirSubtreesInSceneOrder)
{
    World world;
    GameObject* a = world.createObject("a");
    world.createObject("a1", a);
    GameObject* hidden = world.createObject("hidden", a);
    world.createObject("under hidden", hidden);
    world.createObject("a2", a);
    world.createObject("b");
    hidden->setActive(false);
    std::vector<std::string> seen;
    world.visitActive([&](GameObject& object) { seen.push_back(object.name()); });
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "a1", "a2", "b"}));
}

/// What Camera::main must return: a walk of the scene for the first active object whose first camera is
/// enabled, preferring one tagged "MainCamera".
Camera* walkMainCamera(const World& world)
{
    // `tagged` ends the search, while `any` keeps the first usable camera as a fallback.
    // getComponent gives an object's first camera, so an object whose first camera is disabled
    // does not count, even if it has a second, enabled one.
    Camera* tagged = nullptr;
    Camera* any = nullptr;
    world.visit(
        [&](GameObject& object)
        {
            if (tagged || !object.activeInHierarchy())
                return;
            if (Camera* camera = object.getComponent<Camera>(); camera && camera->enabled())
            {
                if (!any)
                    any = camera;
                if (object.tag() == "MainCamera")
                    tagged = camera;
            }
        });
    return tagged ? tagged : any;
}

// Camera::main is compared with the walk after each random edit of what it depends on: cameras,
// their enabled state, activity, tags, parents and destruction.
TEST(MainCamera, AgreesWithAWalkOfTheSceneUnderRandomEdits)
{
    std::mt19937 random(11);
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    World world;
    // A second world whose camera stays enabled throughout. It must never be the answer for
    // `world`, even while that one has no camera at all.
    World other;
    other.createObject("elsewhere")->addComponent<Camera>();
    std::vector<GameObject*> living;
    std::vector<Camera*> cameras;
    for (int step = 0; step < 2000; ++step)
    {
        // Some draws change nothing, such as switching a camera when there is none yet. The
        // comparison below runs all the same.
        size_t op = living.empty() ? 0 : pick(7);
        if (op == 0)
            living.push_back(world.createObject(
                "o", living.empty() || pick(3) == 0 ? nullptr : living[pick(living.size())]));
        else if (op == 1)
            cameras.push_back(living[pick(living.size())]->addComponent<Camera>());
        else if (op == 2 && !cameras.empty())
            cameras[pick(cameras.size())]->setEnabled(pick(2) == 0);
        else if (op == 3)
            living[pick(living.size())]->setActive(pick(3) != 0);
        else if (op == 4)
            living[pick(living.size())]->setTag(pick(2) == 0 ? "MainCamera" : "");
        else if (op == 5)
            living[pick(living.size())]->setParent(pick(3) == 0 ? nullptr : living[pick(living.size())]);
        else if (op == 6 && pick(4) == 0)
        {
            world.destroy(living[pick(living.size())]);
            // Both lists are cleared of dead pointers before the step, since alive() is read
            // through them. A camera dies with its object, so the second list needs this as much
            // as the first.
            std::erase_if(living, [](GameObject* object) { return !object->alive(); });
            std::erase_if(cameras, [](Camera* camera) { return !camera->alive(); });
            world.step(1.0f / 60);
        }
        ASSERT_EQ(Camera::main(world), walkMainCamera(world)) << "step " << step;
    }
    // A clone is made by copying components, another way for a camera to enter the world than
    // addComponent. The changed size shows that the camera's values came along.
    GameObject* original = world.createObject("original");
    original->setTag("MainCamera");
    original->addComponent<Camera>()->orthographicSize = 3;
    GameObject* copy = world.instantiate(*original);
    EXPECT_EQ(copy->getComponent<Camera>()->orthographicSize, 3);
    EXPECT_EQ(Camera::main(world), walkMainCamera(world));
    world.destroy(original);
    // Compared with the walk and not with `copy`: objects left from the random edits may hold a
    // tagged camera that comes earlier in the scene.
    EXPECT_EQ(Camera::main(world), walkMainCamera(world))
        << "a clone's camera counts once its original is gone";
}

/// A content root in a temporary folder holding the given SVG sprites; restores the source tree's root.
class SvgSpriteTest : public testing::Test
{
  protected:
    // The process id keeps test programs that run at the same time out of each other's folder.
    fs::path root = fs::temp_directory_path() / ("ravlo-perf-test-" + std::to_string(::getpid()));

    // loadSprite looks below the content root, so the folders must exist and the root be set
    // before a test writes or loads a sprite.
    void SetUp() override
    {
        fs::create_directories(root / "data" / "sprites");
        fs::create_directories(root / "scenes");
        setContentRoot(root);
    }
    // By now the test's own sprite references are gone, so its sprites can be released. Otherwise
    // a later test could be given a sprite made from this folder.
    void TearDown() override
    {
        releaseUnusedSprites();
        setContentRoot(kSourceRoot);
        fs::remove_all(root);
    }
    // `rootElement` is an opening tag only; the closing one is added here. The tag inside the
    // comment would mislead a reader that takes the first "<svg" it meets, and the red square
    // gives the tests a pixel to look for.
    void write(const std::string& name, const std::string& rootElement)
    {
        std::ofstream(root / "data" / "sprites" / (name + ".svg"))
            << "<?xml version=\"1.0\"?>\n<!-- a <svg> in a comment is not the root -->\n"
            << rootElement << "<rect x=\"0\" y=\"0\" width=\"10\" height=\"10\" fill=\"#ff0000\"/></svg>\n";
    }
};

TEST_F(SvgSpriteTest, SizeComesFromTheRootElementAndMatchesTheRasterisedPicture)
{
    struct Case
    {
        const char* name;
        const char* rootElement;
        int width, height;
    };
    // The spellings a size reader can trip over: single quotes with a px unit, attributes on lines
    // of their own, and stroke-width="3" standing before the real width of 40.
    const std::vector<Case> cases = {
        {"plain", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 120 80" width="120" height="80">)",
         120, 80},
        {"pixels",
         R"(<svg xmlns="http://www.w3.org/2000/svg" width='64px' height='32px' viewBox="0 0 64 32">)", 64,
         32},
        {"lines", "<svg xmlns=\"http://www.w3.org/2000/svg\"\n  width=\"50\"\n  height=\"70\">", 50, 70},
        {"stroke", R"(<svg xmlns="http://www.w3.org/2000/svg" stroke-width="3" width="40" height="20">)", 40,
         20},
        // Sizes given otherwise are rasterised at load and report the picture's size (rounded up).
        {"viewbox", R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 90 30">)", 90, 30},
        {"fraction", R"(<svg xmlns="http://www.w3.org/2000/svg" width="30.5" height="20">)", 31, 20},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        write(c.name, c.rootElement);
        SpriteRef sprite = loadSprite(c.name);
        ASSERT_TRUE(sprite);
        EXPECT_TRUE(sprite->isVector());
        // The size is asked before sourceImage() is called, so it is the size known from loading.
        // The picture is then made and must agree: for "fraction", 30.5 gives 31 in both.
        EXPECT_EQ(sprite->sourceWidth(), c.width);
        EXPECT_EQ(sprite->sourceHeight(), c.height);
        EXPECT_EQ(sprite->sourceSize().x, static_cast<float>(c.width));
        EXPECT_EQ(sprite->sourceSize().y, static_cast<float>(c.height));
        const Image& picture = sprite->sourceImage();
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        ASSERT_FALSE(picture.empty());
        // Pixel (1, 1) lies well inside the 10 × 10 square, away from edges that could be blended;
        // index 0 is red.
        EXPECT_EQ(picture.pixel(1, 1)[0], 255) << "the red square at the top-left";
    }
}

TEST(ArtSprites, EverySvgSizeReadFromItsHeaderIsItsRasterisedSize)
{
    // Set here because this test has no fixture to choose the content root for it.
    setContentRoot(kSourceRoot);
    int checked = 0;
    for (const auto& entry : fs::directory_iterator(kSourceRoot / "data" / "sprites"))
    {
        if (entry.path().extension() != ".svg")
            continue;
        std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        SpriteRef sprite = loadSprite(name);
        ASSERT_TRUE(sprite);
        const Image& picture = sprite->sourceImage();
        EXPECT_EQ(sprite->sourceWidth(), picture.width);
        EXPECT_EQ(sprite->sourceHeight(), picture.height);
        ++checked;
    }
    // Without this, a folder holding no SVG files would pass with nothing compared.
    EXPECT_GT(checked, 0);
    releaseUnusedSprites();
}

/// A content root with a scene "Room" that includes a part, names an animation and refers to sprites.
class PreloadTest : public SvgSpriteTest
{
  protected:
    void SetUp() override
    {
        // The base makes the temporary folders and switches the content root, so it has to run
        // before anything is written.
        SvgSpriteTest::SetUp();
        const char* square = R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100">)";
        // "Main" is also an object's name in the scene, and "secret" is named only by the file
        // outside the scenes folder. Both sprites exist, so neither is left out merely for want of
        // a file.
        for (const char* name : {"wall", "chair", "lamp", "secret", "Main"})
            write(name, square);
        fs::create_directories(root / "data" / "anim");
        fs::create_directories(root / "scenes" / "parts");
        // The lamp is named nowhere but in this animation's keys. It is found only if the clip
        // that the scene names is read as well.
        std::ofstream(root / "data" / "anim" / "glow.json")
            << R"({"length": 1, "tracks": [{"path": "", "property": "sprite", "keys": [[0, "lamp"], [0.5, "wall"]]}]})";
        std::ofstream(root / "scenes" / "build.json") << R"({"scenes": ["Room"]})";
        std::ofstream(root / "scenes" / "Room.json") << R"({
          // the wall twice, an object named like a sprite, an animation that swaps in the lamp
          "name": "Room",
          "objects": [
            {"name": "Main", "components": [{"type": "SpriteRenderer", "sprite": "wall"}]},
            {"include": "parts/furniture.json"},
            {"name": "b", "children": [{"name": "c", "components": [{"type": "SpriteRenderer", "sprite": "wall"},
              {"type": "Animation", "clips": ["glow"], "playAutomatically": false}]}]}
          ]})";
        std::ofstream(root / "scenes" / "parts" / "furniture.json")
            << R"({"objects": [{"name": "chair", "components": [{"type": "SpriteRenderer", "sprite": "chair"}]}]})";
        // Three includes to pass over: one that climbs out of the folder, one with an absolute
        // path and one that is no string.
        std::ofstream(root / "scenes" / "Odd.json")
            << R"({"objects": [{"include": "../escape.json"}, {"include": "/etc/escape.json"}, {"include": 3}]})";
        // This is where "../escape.json" leads from the scenes folder. The file really exists, so
        // an include that was followed would bring in "secret".
        std::ofstream(root / "escape.json")
            << R"({"objects": [{"components": [{"type": "SpriteRenderer", "sprite": "secret"}]}]})";
    }
};

TEST_F(PreloadTest, TheSpritesOfASceneAreTheResourcesItsComponentsAndAnimationsName)
{
    // Names come in the order they are first met: wall from the first object, chair from the
    // included part, lamp from the clip. The second wall and the clip's own wall key add nothing.
    EXPECT_EQ(spriteNamesOfScene("Room"), (std::vector<std::string>{"wall", "chair", "lamp"}))
        << "object names do not count, includes leaving the scenes folder are not read";
    EXPECT_TRUE(spriteNamesOfScene("Odd").empty());
    EXPECT_TRUE(spriteNamesOfScene("Nowhere").empty());
    // Joined to the scenes folder, this path would reach the real Room.json, so it is the form of
    // the name that must be refused.
    EXPECT_TRUE(spriteNamesOfScene("../scenes/Room").empty());
}

TEST_F(PreloadTest, PreparedPicturesDrawLikeOnesMadeOnTheSpotAndAreHeldUntilTheSceneLoads)
{
    // Declared before the world, so it is destroyed after it: the world owns the renderer, which
    // draws with this window's device.
    auto window = Window::create({.width = 320, .height = 180, .headless = true});
    ASSERT_TRUE(window);
    World world;
    world.setScreen(window->screen());
    Renderer* renderer = &world.addSystem(std::make_unique<Renderer>(window->renderDevice()));
    renderer->setSceneSpriteNames(spriteNamesOfScene);
    // preloadScene goes by the build order, and loading needs the builder, so both are set before
    // either is asked for.
    world.setBuildOrder(readBuildOrder(scenesRoot()));
    world.setSceneBuilder(sceneBuilderFor(scenesRoot()));
    GameObject* eye = world.createObject("Main Camera");
    eye->setTag("MainCamera");
    eye->transform().setPosition({0, 0, -10});
    // The Room has no camera of its own, so this one must survive the load for anything to be
    // drawn.
    eye->dontDestroyOnLoad();
    // On a black background, a strong red in the captured picture can come only from a sprite.
    eye->addComponent<Camera>()->background = {0, 0, 0, 1};

    SpriteRef chair = loadSprite("chair");
    // The number of references before any preparation. The later checks compare with it, since the
    // total depends on who else holds the sprite.
    long unheld = chair.use_count();
    preloadScene(world, "Room");
    EXPECT_EQ(renderer->preparing(), 0) << "read once a later frame has been shown";
    world.step(1.0f / 60);
    EXPECT_GT(renderer->preparing(), 0) << "asked for (still being read, or its three pictures)";
    // Each round steps the world and gives the background work a millisecond. The limit of 2000
    // rounds turns a preparation that never ends into a failed check instead of a hang.
    for (int frame = 0; frame < 2000 && renderer->preparing() > 0; ++frame)
    {
        world.step(1.0f / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(renderer->preparing(), 0);
    EXPECT_EQ(chair.use_count(), unheld + 1) << "the renderer holds what it made ahead";

    ASSERT_TRUE(world.loadSceneNow("Room"));
    GameObject* drawn = world.find("chair");
    ASSERT_TRUE(drawn);
    // Brings the chair to the middle of the camera's view, so that its red corner is on screen.
    drawn->transform().setPosition({0, 0, 0});
    world.step(1.0f / 60);
    // The count is the same as before the load, but the holder has changed: had the renderer kept
    // its reference, there would be one more.
    EXPECT_EQ(chair.use_count(), unheld + 1) << "held by the scene now, no longer by the renderer";
    Image prepared = renderer->captureScreen();

    // Drops the texture made ahead, so the next step has to make one on the spot for the
    // comparison.
    chair->textureCache.reset();
    world.step(1.0f / 60);
    Image onTheSpot = renderer->captureScreen();
    // Two empty captures would be equal too, so this is checked before the bytes are.
    ASSERT_FALSE(prepared.empty());
    EXPECT_EQ(prepared.rgba, onTheSpot.rgba);
    // Counts pixels by their red byte, the first of each four, so two equal but black captures
    // cannot pass.
    int red = 0;
    for (size_t i = 0; i < prepared.rgba.size(); i += 4)
        red += prepared.rgba[i] > 200 ? 1 : 0;
    EXPECT_GT(red, 0) << "the chair's red corner shows";

    preloadScene(world, "Elsewhere");
    EXPECT_EQ(renderer->preparing(), 0) << "not in the build order";
}

TEST_F(PreloadTest, PicturesMadeAheadAreAllUploadedWhenFinishedBetweenFrames)
{
    auto window = Window::create({.width = 320, .height = 180, .headless = true});
    ASSERT_TRUE(window);
    World world;
    world.setScreen(window->screen());
    Renderer* renderer = &world.addSystem(std::make_unique<Renderer>(window->renderDevice()));
    world.createObject("Main Camera")->addComponent<Camera>();
    std::vector<SpriteRef> sprites{loadSprite("wall"), loadSprite("chair"), loadSprite("lamp")};
    // Called directly with the sprites, without a scene. No world.step follows, so no frame can do
    // the uploading for finishPreparing().
    renderer->prepare(world, sprites);
    ASSERT_GT(renderer->preparing(), 0);

    // Ten seconds is the longest it may take. The checks below need all three pictures to be
    // finished within it.
    renderer->finishPreparing(std::chrono::seconds(10));
    EXPECT_EQ(renderer->preparing(), 0);
    for (const SpriteRef& sprite : sprites)
        EXPECT_TRUE(renderer->held(*sprite).texture)
            << sprite->name() << ": uploaded, not waiting for frames";
}

/// A small picture that takes a while to make at 900 x 900 pixels.
const std::string kDot = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                         "<circle cx='32' cy='32' r='30' fill='#f80'/></svg>";

/// Waits for the worker's jobs to end; their ids in the order they finished.
std::vector<long> finishedJobs(RasterWorker& worker)
{
    // Collects ids as results arrive, so the order in `done` is the order of finishing, which the
    // queue tests rely on.
    std::vector<long> done;
    while (worker.pending() > 0)
    {
        for (auto& [id, image] : worker.takeFinished())
            done.push_back(id);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Takes once more after the loop, so that a result arriving between the last take and the last
    // look at pending() is not lost.
    for (auto& [id, image] : worker.takeFinished())
        done.push_back(id);
    return done;
}

TEST(RasterWorker, APictureWantedNowGoesAheadOfTheQueue)
{
    RasterWorker worker;
    // Six slow jobs keep the worker busy, so the small job added after them meets a queue it has
    // to pass.
    for (long id = 1; id <= 6; ++id)
        worker.add(id, kDot, 900, 900);
    worker.add(99, kDot, 8, 8, true);
    std::vector<long> done = finishedJobs(worker);
    ASSERT_EQ(done.size(), 7u);
    // The place of job 99 among the results: 0 if the worker had not begun another job, 1 if job 1
    // was already running.
    const auto wanted = std::find(done.begin(), done.end(), 99) - done.begin();
    EXPECT_LE(wanted, 1) << "behind the job already running at most";
    done.erase(done.begin() + wanted);
    EXPECT_EQ(done, (std::vector<long>{1, 2, 3, 4, 5, 6})) << "the others in the order they came";
}

// Five files: one to shrink, one that already fits, one cut short, one that is a pipe, and one
// over its byte limit.
TEST(RasterWorker, PictureFilesAreReadShrunkToFitOrRefusedWithTheirName)
{
    const fs::path folder = fs::temp_directory_path() / ("ravlo-worker-files-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Image photo;
    photo.width = 400;
    photo.height = 100;
    // Every byte is 200, so shrinking mixes equal values and any pixel of the result must still be
    // 200. PNG is lossless and does not alter them either.
    photo.rgba.assign(400 * 100 * 4, 200);
    std::string error;
    const std::string png = createSdlImageCodec()->encode(photo, ImageFormat::Png, error);
    std::ofstream(folder / "wide.png", std::ios::binary) << png;
    std::ofstream(folder / "small.png", std::ios::binary) << png;
    std::ofstream(folder / "broken.jpg", std::ios::binary) << png.substr(0, 40);
    ::mkfifo((folder / "fifo.jpg").c_str(), 0600);

    // Declared before the worker, so it is still listening when the worker ends.
    log::Capture capture;
    RasterWorker worker;
    // The arguments after the path are the byte limit and the box to fit. 400 × 100 in a box of
    // 200 × 200 is halved to 200 × 50.
    worker.addFile(1, folder / "wide.png", 1 << 20, 200, 200);
    worker.addFile(2, folder / "small.png", 1 << 20, 800, 800);
    worker.addFile(3, folder / "broken.jpg", 1 << 20, 200, 200);
    // Opening a pipe that nobody writes to would normally wait for ever. It has to be refused for
    // the loop below to end.
    worker.addFile(4, folder / "fifo.jpg", 1 << 20, 200, 200);
    // The same file that was accepted above, now with a limit of 100 bytes, so only the limit can
    // be the reason for refusing it.
    worker.addFile(5, folder / "wide.png", 100, 200, 200);
    std::map<long, Image> done;
    while (worker.pending() > 0)
    {
        for (auto& [id, image] : worker.takeFinished())
            done[id] = std::move(image);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A refused file still finishes, with an empty picture, so whoever asked for it is not left
    // waiting.
    ASSERT_EQ(done.size(), 5u);
    EXPECT_EQ(done[1].width, 200) << "shrunk to fit, keeping its shape";
    EXPECT_EQ(done[1].height, 50);
    EXPECT_EQ(done[1].pixel(100, 25)[0], 200);
    EXPECT_EQ(done[2].width, 400) << "never enlarged";
    for (long refused : {3L, 4L, 5L})
        EXPECT_TRUE(done[refused].empty()) << refused;
    for (const char* name : {"broken.jpg", "fifo.jpg"})
        EXPECT_TRUE(capture.contains(std::string("Cannot show the picture ") + (folder / name).string()))
            << name;
    EXPECT_TRUE(capture.contains("larger than 100 bytes"));
    fs::remove_all(folder);
}

TEST(RasterWorker, DroppedJobsNeverComeBack)
{
    RasterWorker worker;
    for (long id = 1; id <= 20; ++id)
        worker.add(id, kDot, 900, 900);
    // The dropped jobs must also leave the count of pending ones, or finishedJobs() below would
    // never return.
    worker.dropQueued();
    const std::vector<long> done = finishedJobs(worker);
    EXPECT_LE(done.size(), 1u) << "only the job already running";
}

namespace
{

/// A picture whose alpha falls from 255 along its rows unless `opaque`.
Image patternImage(int width, int height, bool opaque)
{
    // Red and green are cut to a byte and wrap round: at x 37, 37 × 7 = 259 becomes 3. Alpha
    // starts at 255 in each row, so a translucent picture 40 pixels wide goes down to 255 - 39 =
    // 216.
    Image image;
    image.width = width;
    image.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.rgba.insert(image.rgba.end(),
                              {static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5), 90,
                               static_cast<std::uint8_t>(opaque ? 255 : 255 - x % 200)});
    return image;
}

constexpr std::string_view kRasteriser = "test rasteriser 1.0";

// Clears what an earlier run may have left, but does not create the folder: the cache is expected
// to do that itself.
fs::path freshFolder(const std::string& name)
{
    fs::path folder = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    return folder;
}

} // namespace

TEST(RasterCache, APictureIsFoundOnlyForItsOwnTextAndSize)
{
    fs::path folder = freshFolder("ravlo_kept");
    RasterCache cache(folder, kRasteriser);
    const std::string svg = "<svg width='40' height='30'/>";
    log::Capture capture;
    // A picture that was never kept is an ordinary miss. The check of the captured lines at the
    // end shows that misses are not logged.
    EXPECT_TRUE(cache.load(svg, 40, 30).image.empty()) << "nothing kept yet";

    Image translucent = patternImage(40, 30, false);
    cache.store(svg, translucent);
    KeptPicture found = cache.load(svg, 40, 30);
    EXPECT_EQ(found.image.width, 40);
    EXPECT_EQ(found.image.height, 30);
    EXPECT_EQ(found.image.rgba, translucent.rgba);
    // `opaque` belongs to the kept picture: false here, where alpha falls along the rows, and true
    // for the solid one below.
    EXPECT_FALSE(found.opaque);

    // One added space makes another text, even though it would draw the same.
    EXPECT_TRUE(cache.load(svg + " ", 40, 30).image.empty()) << "an edited picture";
    EXPECT_TRUE(cache.load(svg, 80, 60).image.empty()) << "another screen size";

    const std::string solid = "<svg width='8' height='8'/>";
    cache.store(solid, patternImage(8, 8, true));
    EXPECT_TRUE(cache.load(solid, 8, 8).opaque);
    EXPECT_TRUE(capture.lines().empty());
    fs::remove_all(folder);
}

TEST(RasterCache, APictureAnotherRasteriserVersionMadeIsNeverFound)
{
    fs::path folder = freshFolder("ravlo_kept_versions");
    const std::string svg = "<svg width='16' height='16'/>";
    // Each call builds a new cache object, so a picture that is found came from the folder and not
    // from an object's memory.
    RasterCache(folder, "rasteriser 2.6.2").store(svg, patternImage(16, 16, true));
    EXPECT_FALSE(RasterCache(folder, "rasteriser 2.6.2").load(svg, 16, 16).image.empty());
    EXPECT_TRUE(RasterCache(folder, "rasteriser 2.6.3").load(svg, 16, 16).image.empty()) << "an upgrade";
    // Simply joined, "rasteriser 2.6." with "2" + svg and "rasteriser 2.6.2" with svg are the same
    // characters. The file names must differ all the same.
    EXPECT_NE(RasterCache(folder, "rasteriser 2.6.").fileFor("2" + svg, 16, 16),
              RasterCache(folder, "rasteriser 2.6.2").fileFor(svg, 16, 16))
        << "the version and the text do not run into each other";
    fs::remove_all(folder);
}

TEST(RasterCache, ADamagedFileIsRemovedAndAStrangerLeftAlone)
{
    const std::string svg = "<svg width='20' height='10'/>";
    struct Case
    {
        const char* what;
        std::function<void(const fs::path& file)> damage;
        // True if loading must log the file as damaged and remove it; false if the file is sound
        // but holds another text's picture and must stay.
        bool damaged;
    };
    const Case cases[] = {
        {"cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) - 1); }, true},
        {"empty", [](const fs::path& file) { fs::resize_file(file, 0); }, true},
        {"not a kept picture",
         [](const fs::path& file)
         {
             std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
             bytes.write("PNG!", 4);
         },
         true},
        {"pixels overwritten in place",
         [](const fs::path& file)
         {
             std::fstream bytes(file, std::ios::in | std::ios::out | std::ios::binary);
             // The file keeps its length, so only a check of its contents can notice. With 32
             // bytes before the pixels, byte 100 is the start of pixel 17, whose 119, 0, 90, 238
             // become 255, 0, 255, 0.
             bytes.seekp(100);
             bytes.write("\xff\x00\xff\x00", 4);
         },
         true},
        {"another text under the same name (a hash collision)",
         [&svg](const fs::path& file)
         {
             // Makes a complete file for another text and moves it to this text's name, as if both
             // had the same hash. The text itself must be compared, not just the name.
             RasterCache other(file.parent_path(), kRasteriser);
             other.store(svg + "<!-- other -->", patternImage(20, 10, true));
             fs::rename(other.fileFor(svg + "<!-- other -->", 20, 10), file);
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::path folder = freshFolder("ravlo_damaged");
        RasterCache cache(folder, kRasteriser);
        cache.store(svg, patternImage(20, 10, false));
        fs::path file = cache.fileFor(svg, 20, 10);
        ASSERT_TRUE(fs::exists(file));
        c.damage(file);
        // Begins after the damage is done, so what it counts comes from the load alone.
        log::Capture capture;
        EXPECT_TRUE(cache.load(svg, 20, 10).image.empty());
        EXPECT_EQ(capture.count("kept picture " + file.string() + " is damaged"), c.damaged ? 1 : 0);
        EXPECT_EQ(fs::exists(file), !c.damaged);
        // After either outcome the picture can be stored again, also over the other text's file
        // that was left in place.
        cache.store(svg, patternImage(20, 10, false));
        EXPECT_EQ(cache.load(svg, 20, 10).image.rgba, patternImage(20, 10, false).rgba) << "made again";
        fs::remove_all(folder);
    }
}

TEST(RasterCache, TheLeastRecentlyUsedPicturesGoWhenTheFolderOutgrowsItsBudget)
{
    fs::path folder = freshFolder("ravlo_budget");
    const Image picture = patternImage(64, 64, true);
    // 32 bytes besides the pixels, so 32 + 64 × 64 × 4 = 16416 a file. The budget of two and a
    // half files is 41040: two fit, a third does not.
    const std::uintmax_t fileBytes = 32 + picture.rgba.size();
    RasterCache cache(folder, kRasteriser, fileBytes * 5 / 2);
    auto now = fs::file_time_type::clock::now();
    cache.store("first", picture);
    cache.store("second", picture);
    // The times are set by hand to make "first" the older one. Loading it below must renew its
    // time, so that "second" is the one to go.
    fs::last_write_time(cache.fileFor("first", 64, 64), now - std::chrono::hours(3));
    fs::last_write_time(cache.fileFor("second", 64, 64), now - std::chrono::hours(2));
    std::ofstream(folder / "abandoned.pixels.0.tmp-1") << "x";
    // Two temporary files that differ in age: this one is two hours old and is cleared away, the
    // one just written stays.
    fs::last_write_time(folder / "abandoned.pixels.0.tmp-1", now - std::chrono::hours(2));
    std::ofstream(folder / "in-progress.pixels.1.tmp-1") << "x";

    EXPECT_FALSE(cache.load("first", 64, 64).image.empty()) << "using it makes it recent";
    cache.store("third", picture);
    EXPECT_TRUE(fs::exists(cache.fileFor("first", 64, 64)));
    EXPECT_FALSE(fs::exists(cache.fileFor("second", 64, 64))) << "the least recently used";
    EXPECT_TRUE(fs::exists(cache.fileFor("third", 64, 64)));
    EXPECT_FALSE(fs::exists(folder / "abandoned.pixels.0.tmp-1"));
    EXPECT_TRUE(fs::exists(folder / "in-progress.pixels.1.tmp-1")) << "another run may be writing it";

    // "first" and "third" were both used through this cache, so neither may be dropped to make
    // room, and the new picture gives way.
    cache.store("fourth", picture);
    EXPECT_FALSE(fs::exists(cache.fileFor("fourth", 64, 64)))
        << "the pictures this run used fill the budget: the new one is not kept";
    EXPECT_TRUE(fs::exists(cache.fileFor("first", 64, 64)));
    EXPECT_TRUE(fs::exists(cache.fileFor("third", 64, 64)));

    // Even an otherwise empty folder could not hold a picture within a budget of one byte.
    RasterCache tiny(folder, kRasteriser, 1);
    tiny.store("fifth", picture);
    EXPECT_FALSE(fs::exists(tiny.fileFor("fifth", 64, 64))) << "larger than the whole budget";
    fs::remove_all(folder);
}

TEST(RasterCache, AFolderThatCannotBeMadeIsLoggedOnceAndNothingKept)
{
    // An ordinary file takes the place of the parent folder, so creating "pictures" below it must
    // fail.
    fs::path blocker = freshFolder("ravlo_blocker");
    std::ofstream(blocker) << "a file where the folder would go";
    RasterCache cache(blocker / "pictures", kRasteriser);
    log::Capture capture;
    cache.store("one", patternImage(4, 4, true));
    cache.store("two", patternImage(4, 4, true));
    // Two stores, one message: a folder that cannot be made must not fill the log with a line for
    // each picture.
    EXPECT_EQ(capture.count("pictures are not kept between runs"), 1);
    EXPECT_TRUE(cache.load("one", 4, 4).image.empty());
    fs::remove(blocker);
}

TEST(RasterWorker, KeepsLargePicturesAndTakesThemFromTheFolderNextTime)
{
    fs::path folder = freshFolder("ravlo_worker_kept");
    auto cache = std::make_shared<const RasterCache>(folder, kRasteriser);
    const std::string svg = "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
                            "<rect width='64' height='64' fill='#0a8'/></svg>";
    // Waits for two results, but for no more than 5000 rounds, so that a lost job fails the size
    // check after it instead of hanging.
    auto finish = [](RasterWorker& worker)
    {
        std::vector<std::pair<long, Image>> done;
        for (int wait = 0; wait < 5000 && done.size() < 2; ++wait)
        {
            for (auto& result : worker.takeFinished())
                done.push_back(std::move(result));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done;
    };
    Image made;
    {
        // Pictures of at least 100 × 100 = 10000 pixels are to be kept: job 1 just reaches that,
        // job 2 with 2500 does not. The block ends this worker before the folder is looked at.
        RasterWorker worker(cache, 100 * 100);
        worker.add(1, svg, 100, 100);
        worker.add(2, svg, 50, 50);
        auto done = finish(worker);
        ASSERT_EQ(done.size(), 2u);
        made = std::move(done[0].second);
    }
    EXPECT_TRUE(fs::exists(cache->fileFor(svg, 100, 100)));
    EXPECT_FALSE(fs::exists(cache->fileFor(svg, 50, 50))) << "small pictures are quick to make";

    // Puts a different picture under the same text and size. If the next worker returns this
    // pattern, it read the folder; if it returns the plain square, it made the picture again.
    cache->store(svg, patternImage(100, 100, true));
    RasterWorker worker(cache, 100 * 100);
    worker.add(1, svg, 100, 100);
    worker.add(2, svg, 50, 50);
    auto done = finish(worker);
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[0].second.rgba, patternImage(100, 100, true).rgba) << "the kept picture, not made again";
    // Confirms that the planted picture differs from the one really made, without which the check
    // above would prove nothing.
    EXPECT_NE(made.rgba, done[0].second.rgba);
    fs::remove_all(folder);
}

TEST(BenchmarkOptions, FramesAndFrameTimesAreReadOrRefused)
{
    auto parse = [](std::vector<const char*> args, std::string& error)
    {
        // The program's name goes first, as in the arguments of main, so the parser sees the
        // options in their usual places.
        args.insert(args.begin(), "ravlo");
        return parseAppOptions(static_cast<int>(args.size()), args.data(), error);
    };
    std::string error;
    auto options = parse({"--headless", "--frames", "3", "--frame-times", "times.txt"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->frames, 3);
    EXPECT_EQ(options->frameTimes, "times.txt");
    EXPECT_EQ(parse({}, error)->frames, 0) << "no limit by default";

    // Zero, a negative number, no number, a number followed by other characters, and one too large
    // for a 32-bit int.
    for (const char* bad : {"0", "-2", "x", "1e3", "9999999999"})
    {
        SCOPED_TRACE(bad);
        // Cleared for each value, so that a message left from the one before cannot satisfy the
        // check.
        error.clear();
        EXPECT_FALSE(parse({"--frames", bad}, error));
        EXPECT_NE(error.find("--frames wants"), std::string::npos) << error;
    }
    // The option stands last with no value after it, so the parser must refuse it instead of
    // reading past the end.
    EXPECT_FALSE(parse({"--frame-times"}, error));
    EXPECT_NE(error.find("--frame-times needs"), std::string::npos) << error;
}

} // namespace
