// Where the controls stand: the real game, headless, at the four screen shapes the rooms are laid out
// for (4:3, 16:10, 16:9, 21:9) with each character, in every room, with both boxes closed and with
// each one open, and in the photo room. Every touch target on the screen canvases of the controls is
// found by its component (an active image that catches touches), so a control added there is checked
// without naming it. It must lie on the screen, apart from the other controls, and clear of the
// wardrobes (closed boxes and their open buttons), the open panels, the character and the furniture
// that looks tappable (tests/fixtures/layout/furniture.json, world units of the room pictures). The
// album's photo viewer keeps its controls off the photo it shows at every shape.
#include "app/App.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"
#include "scenario/ScenarioRunner.h"
#include "scoped_env.h"
#include "scoped_temp_dir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using namespace engine;

/// A named rectangle in screen pixels (origin bottom-left).
struct Box
{
    // Names the box in failure messages only; comparisons use the coordinates.
    std::string name;
    // The comparisons below expect x0 <= x1 and y0 <= y1, which screenBox ensures by sorting its
    // corners.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;

    // The comparisons are strict, so boxes that merely share an edge do not overlap: 0..10 and
    // 10..20 are apart, 0..10 and 9..20 are not.
    bool overlaps(const Box& other) const
    {
        return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
    }
    // Allows half a pixel on each side for rounding in the projection. A box that starts at -0.4
    // is still inside a screen that starts at 0; one at -0.6 is not.
    bool inside(const Box& other) const
    {
        return x0 >= other.x0 - 0.5f && y0 >= other.y0 - 0.5f && x1 <= other.x1 + 0.5f &&
               y1 <= other.y1 + 0.5f;
    }
    // Less than one pixel in either direction counts as empty, which also covers a box whose
    // corners are the wrong way round.
    bool empty() const { return x1 - x0 < 1 || y1 - y0 < 1; }
    // Grows this box to the union of both. Start from a real box: a default one lies at 0, 0 and
    // would stretch the result to the screen's corner.
    void add(const Box& other)
    {
        x0 = std::min(x0, other.x0);
        y0 = std::min(y0, other.y0);
        x1 = std::max(x1, other.x1);
        y1 = std::max(y1, other.y1);
    }
};

std::string describe(const Box& box)
{
    // The cast cuts off the fraction, so 12.9 is printed as 12. Two boxes that overlap by less
    // than a pixel can therefore look as if they only touch in a message.
    auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
    return box.name + " [" + n(box.x0) + ", " + n(box.y0) + " .. " + n(box.x1) + ", " + n(box.y1) + "]";
}

// Projects two opposite world corners through the main camera and sorts the results, so the caller
// may pass them in either order. The world must have a main camera.
Box screenBox(const World& world, std::string name, Vec3 a, Vec3 b)
{
    const Camera* camera = Camera::main(world);
    Vec3 p = camera->worldToScreenPoint(a), q = camera->worldToScreenPoint(b);
    return {std::move(name), std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// Corners 0 and 2 are taken as opposite ones, which is enough for a rectangle that is not rotated
// on the screen.
Box boxOf(const World& world, const RectTransform& rect, std::string name)
{
    auto corners = rect.worldCorners();
    return screenBox(world, std::move(name), corners[0], corners[2]);
}

// The file is read once, on the first call, and shared by all later checks. A missing or malformed
// file makes the parser throw, so the test fails instead of running without obstacles.
const nlohmann::json& furniture()
{
    static const nlohmann::json data = []
    {
        std::ifstream in(fs::path(RAVLO_SOURCE_DIR) / "tests" / "fixtures" / "layout" / "furniture.json");
        return nlohmann::json::parse(in);
    }();
    return data;
}

// Walks the tree below a canvas. An inactive object ends its whole branch, while an object without
// a suitable image is only passed over and its children are still searched.
void collect(GameObject& object, std::vector<Box>& controls)
{
    if (!object.activeSelf())
        return;
    if (auto* image = object.getComponent<UiImage>(); image && image->enabled() && image->raycastTarget)
        if (auto* rect = object.getComponent<RectTransform>())
            if (Box box = boxOf(object.world(), *rect, object.name()); !box.empty())
                controls.push_back(box);
    for (GameObject* child : object.children())
        collect(*child, controls);
}

/// Screen boxes of the sprites drawn below an object.
void drawnParts(GameObject& object, std::vector<Box>& parts)
{
    if (!object.activeSelf())
        return;
    // A sprite faded to 5 percent opacity or less counts as not drawn, so parts that are nearly
    // invisible do not enlarge the character's box.
    if (auto* sprite = object.getComponent<SpriteRenderer>();
        sprite && sprite->enabled() && sprite->sprite && sprite->color.a > 0.05f)
    {
        Bounds b = sprite->bounds();
        parts.push_back(screenBox(object.world(), "character", b.min(), b.max()));
    }
    for (GameObject* child : object.children())
        drawnParts(*child, parts);
}

/// Every touch target on the control canvases.
std::vector<Box> controls(const World& world)
{
    std::vector<Box> found;
    for (const auto& name : furniture()["hudCanvases"])
        for (GameObject* canvas : world.findAll(name.get<std::string>()))
            if (canvas->activeInHierarchy() && canvas->getComponent<Canvas>())
                collect(*canvas, found);
    return found;
}

/// The wardrobes and the open panels, the character and the room's tappable-looking furniture.
std::vector<Box> obstacles(const World& world)
{
    std::vector<Box> found;
    for (const char* panelName : {"PanelOther", "Panel"})
    {
        GameObject* panel = world.find(panelName);
        if (!panel || !panel->activeInHierarchy())
            continue;
        // The panel's children are picked by position: 0 is the background, 2 the open button and
        // 3 the wardrobe. Reordering them in the scene would make these checks measure the wrong
        // things.
        GameObject* box = panel->child(3);
        // The opacity seen is the image's own alpha times that of the groups around it. An opaque
        // image in a group at 0.04 gives 0.04 and is left out.
        if (box->getComponent<UiImage>()->color.a * CanvasGroup::alphaAt(*box) > 0.05f)
            found.push_back(
                boxOf(world, *box->getComponent<RectTransform>(), std::string(panelName) + " wardrobe"));
        // The open button is an obstacle whether or not the wardrobe is visible, so it has no
        // opacity test.
        found.push_back(boxOf(world, *panel->child(2)->getComponent<RectTransform>(),
                              std::string(panelName) + " open button"));
        // The background counts only while some of it lies between the left and right edges of the
        // screen. A panel that stands wholly beside the screen is no obstacle.
        auto* background = panel->child(0)->getComponent<RectTransform>();
        Box open = boxOf(world, *background, std::string(panelName) + " open panel");
        if (open.x1 > 0 && open.x0 < static_cast<float>(world.screen().width))
            found.push_back(open);
    }
    for (const char* name : {"ravlo", "ravlo_mom"})
    {
        GameObject* character = world.find(name);
        if (!character || !character->activeInHierarchy())
            continue;
        std::vector<Box> parts;
        drawnParts(*character, parts);
        if (parts.empty())
            continue;
        // Merges all parts into the first one. The first round adds that box to itself, which
        // changes nothing, so the loop needs no special start.
        for (const Box& part : parts)
            parts.front().add(part);
        found.push_back(parts.front());
    }
    // The picture's name is the key into the furniture file. A room without an entry gets an empty
    // list and so no furniture, which is not an error.
    std::string room = world.find("MainBG")->getComponent<SpriteRenderer>()->spriteName();
    for (const auto& item : furniture()["rooms"].value(room, nlohmann::json::array()))
    {
        // Four numbers, two opposite corners as x, y, x, y. They are placed at depth 0 and
        // projected, so they follow the camera just as the picture does.
        auto r = item["rect"].get<std::vector<float>>();
        found.push_back(
            screenBox(world, room + " " + item["name"].get<std::string>(), {r[0], r[1], 0}, {r[2], r[3], 0}));
    }
    return found;
}

/// A strip of the screen that the room's picture leaves uncovered (the surround colour shows there).
std::vector<std::string> stripFaults(const World& world, const std::string& moment)
{
    Box screen{"screen", 0, 0, static_cast<float>(world.screen().width),
               static_cast<float>(world.screen().height)};
    // A scene without this object has no room picture to measure and passes.
    GameObject* background = world.find("MainBG");
    if (!background)
        return {};
    Bounds b = background->getComponent<SpriteRenderer>()->bounds();
    Box room = screenBox(world, "room picture", b.min(), b.max());
    // The question is asked the other way round from the controls: the screen must lie inside the
    // picture. The half pixel of tolerance means that a picture starting at 0.4 still passes,
    // while one starting at 1 leaves a strip.
    if (screen.inside(room))
        return {};
    return {moment + ": " + describe(room) + " leaves a strip of " + describe(screen)};
}

/// The failures of one moment of play: a control off the screen, on another control or on an obstacle,
/// and a strip of the screen without the room.
std::vector<std::string> layoutFaults(const World& world, const std::string& moment)
{
    // Gathers every fault of the moment instead of stopping at the first. The scene must have its
    // MainBG, because obstacles reads the picture's name from it.
    std::vector<std::string> faults = stripFaults(world, moment);
    Box screen{"screen", 0, 0, static_cast<float>(world.screen().width),
               static_cast<float>(world.screen().height)};
    std::vector<Box> found = controls(world);
    std::vector<Box> others = obstacles(world);
    for (size_t i = 0; i < found.size(); ++i)
    {
        if (!found[i].inside(screen))
            faults.push_back(moment + ": " + describe(found[i]) + " leaves the screen");
        // Starting at i + 1 compares each pair once and never a control with itself.
        for (size_t j = i + 1; j < found.size(); ++j)
            if (found[i].overlaps(found[j]))
                faults.push_back(moment + ": " + describe(found[i]) + " on " + describe(found[j]));
        for (const Box& other : others)
            if (found[i].overlaps(other))
                faults.push_back(moment + ": " + describe(found[i]) + " on " + describe(other));
    }
    return faults;
}

/// A screen shape and the character chosen ("Ch1" the child, "Ch2" the mother).
struct Shape
{
    // The size of the window in pixels. `name` is the label used in messages and test names;
    // `figure` is also the name of the object pressed in the chooser.
    int width, height;
    const char* name;
    const char* figure;
};

/// The real game, headless, at one screen size; scripts drive it as a player would.
class Game
{
  public:
    // The data folder is redirected before the App is built, so the game starts with no saved
    // state and leaves the user's own alone. The process id in the name keeps test processes that
    // run at the same time apart, and clearing the folder first removes what an earlier process
    // with the same id left.
    Game(int width, int height)
    {
        home_ = fs::temp_directory_path() / ("ravlo_layout_" + std::to_string(::getpid()));
        fs::remove_all(home_);
        fs::create_directories(home_);
        ::setenv("XDG_DATA_HOME", home_.c_str(), 1);
        setContentRoot(RAVLO_SOURCE_DIR);
        log::setEcho(false);
        AppOptions options;
        options.headless = true;
        options.width = width;
        options.height = height;
        app_ = std::make_unique<App>(options);
    }
    ~Game()
    {
        // The game is closed first, while the redirect and the folder still exist, so anything it
        // saves on the way out also lands in the temporary folder.
        app_.reset();
        log::setEcho(true);
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(home_);
    }

    App& app() { return *app_; }
    World& world() { return app_->world(); }

    /// Plays script lines; the failed ones, one per line.
    std::string play(const std::string& script)
    {
        ScenarioHost host;
        host.world = &world();
        host.outDir = home_ / "out";
        // Each call of play runs a script of its own on the same game. The flag lets only the
        // first one start the first scene; later scripts go on from where the last one stopped.
        host.start = [this]
        {
            if (!started_)
            {
                EXPECT_TRUE(app_->startFirstScene());
            }
            started_ = true;
        };
        // Every step advances the game by the same fixed time whatever the real clock says, so a
        // "wait 1s" means the same number of frames on a slow machine.
        host.step = [this] { app_->frame(1.0f / kScenarioFps); };
        host.resize = [this](Screen size)
        {
            app_->resizeWindow(size);
            return true;
        };
        // An empty result means that the whole script passed, which is why callers compare it with
        // "".
        std::string failures;
        for (const std::string& failure : runScenario(parseScenario(script, "layout"), host).failures)
            failures += failure + "\n";
        return failures;
    }

  private:
    fs::path home_;
    std::unique_ptr<App> app_;
    // Whether the first scene has been started in this game; set once and never cleared.
    bool started_ = false;
};

// Comparing the joined text with "" makes a failing test print all faults at once, not just their
// number.
std::string lines(const std::vector<std::string>& faults)
{
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    return all;
}

// Script from the start of the game through the chooser into the Main scene with the given figure.
// The waits for a scene give up after 5 seconds and the fixed waits leave time for things to
// settle, so later checks start from a quiet screen.
std::string toMain(const char* figure)
{
    return std::string(
               "seed 4\ncamera none\nwait until scene.name == CharacterChooser 5s\nwait 2s\npress Play\n"
               "wait 1.2s\npress ") +
           figure + "\nwait until scene.name == Main 5s\nwait 2s\n";
}

// GoogleTest accepts only letters, digits and underscores in these names, so the colon is
// replaced: "16:9" with "Ch1" becomes "Aspect16x9Ch1".
std::string shapeName(const ::testing::TestParamInfo<Shape>& shape)
{
    std::string name = shape.param.name;
    std::replace(name.begin(), name.end(), ':', 'x');
    return "Aspect" + name + shape.param.figure;
}

class Layout : public ::testing::TestWithParam<Shape>
{
};

TEST_P(Layout, ControlsStayOffTheFurnitureInEveryRoomWithTheBoxesClosedAndOpen)
{
    const Shape shape = GetParam();
    const char* figure = shape.figure;
    {
        Game game(shape.width, shape.height);
        ASSERT_EQ(game.play(toMain(figure)), "");
        std::vector<std::string> faults;
        // Collects the faults instead of failing at once, so one run reports all rooms and
        // moments. A script that fails still stops the test, because the states after it would not
        // be the intended ones.
        auto check = [&](const std::string& moment)
        {
            auto found = layoutFaults(game.world(), std::string(shape.name) + " " + figure + " " + moment);
            faults.insert(faults.end(), found.begin(), found.end());
        };
        for (int room = 0; room < 4; ++room)
        {
            // Read anew in each round, since the press on NextRoomButton at the end of the last
            // one changed the picture.
            std::string name = game.world().find("MainBG")->getComponent<SpriteRenderer>()->spriteName();
            check(name + " closed");
            ASSERT_EQ(game.play("press PanelOther/2\nwait 1s"), "");
            check(name + " left open");
            // The right opener is pressed while the left box is still open, and the left one gets
            // no closing press of its own. One more press on Panel/2 then ends the round before
            // the room changes.
            ASSERT_EQ(game.play("press Panel/2\nwait 1.5s"), "");
            check(name + " right open");
            ASSERT_EQ(game.play("press Panel/2\nwait 1s\npress NextRoomButton\nwait 1s"), "");
        }
        ASSERT_EQ(game.play("press PhotoRoomButton\nwait until scene.name == Main 5s\nwait 3s"), "");
        check("photo room");
        EXPECT_EQ(lines(faults), "");
    }
}

/// The failures of the chooser: a figure or the play button off the screen or on another.
std::vector<std::string> chooserFaults(const World& world)
{
    std::vector<std::string> faults;
    Box screen{"screen", 0, 0, static_cast<float>(world.screen().width),
               static_cast<float>(world.screen().height)};
    std::vector<Box> found;
    for (const char* name : {"Ch1", "Ch2", "Play"})
        found.push_back(boxOf(world, *world.find(name)->getComponent<RectTransform>(), name));
    for (size_t i = 0; i < found.size(); ++i)
    {
        if (!found[i].inside(screen))
            faults.push_back("chooser: " + describe(found[i]) + " leaves the screen");
        for (size_t j = i + 1; j < found.size(); ++j)
            if (found[i].overlaps(found[j]))
                faults.push_back("chooser: " + describe(found[i]) + " on " + describe(found[j]));
    }
    return faults;
}

TEST(LayoutResize, TheLayoutFollowsTheWindowInTheNextFrameAndKeepsASupportedShapeBeyondIt)
{
    Game game(540, 960);
    ASSERT_EQ(
        game.play("seed 4\ncamera none\nwait until scene.name == CharacterChooser 5s\nwait 2s\npress Play\n"
                  "wait 2s"),
        "");
    // The full width is kept and the height follows from it: 540 * 3 / 4 = 405.
    EXPECT_EQ(game.world().screen().width, 540) << "a portrait window shows the game at 4:3";
    EXPECT_EQ(game.world().screen().height, 405);
    EXPECT_EQ(lines(chooserFaults(game.world())), "");
    ASSERT_EQ(game.play("press Ch2\nwait until scene.name == Main 5s\nwait 2s"), "");

    struct Case
    {
        // `window` is the size asked for and `game` the size the world should then have. Shapes
        // between 4:3 and 21:9 are kept as they are, such as 1188x540. Beyond them one side is
        // cut: 1920x540 becomes 1260x540, since 540 * 21 / 9 = 1260.
        Screen window, game;
        const char* name;
    } cases[] = {
        {{960, 540}, {960, 540}, "16:9"},   {{720, 540}, {720, 540}, "4:3"},
        {{1260, 540}, {1260, 540}, "21:9"}, {{1188, 540}, {1188, 540}, "2.2:1"},
        {{540, 960}, {540, 405}, "9:16"},   {{1920, 540}, {1260, 540}, "32:9"},
    };
    // Measures from the world position of the screen's left edge, not from the world's origin, so
    // the result does not depend on where the camera stands.
    auto backFromLeftEdge = [&game]
    {
        const float leftEdge = Camera::main(game.world())->screenToWorldPoint({0, 0, 0}).x;
        return game.world().find("BackButton")->transform().position().x - leftEdge;
    };
    // About 0.667 world units. It is one number for all shapes, so a button that kept its old
    // place after a resize would miss it.
    const float backAtEdge = 85.0f / 150 + 0.1f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string size = std::to_string(c.window.width) + "x" + std::to_string(c.window.height);
        // Only one frame passes between the resize and the checks, so a layout that needs longer
        // to follow fails here.
        ASSERT_EQ(game.play("window " + size + "\nwait 1f"), "");
        EXPECT_EQ(game.world().screen().width, c.game.width);
        EXPECT_EQ(game.world().screen().height, c.game.height);
        const Camera* camera = Camera::main(game.world());
        EXPECT_NEAR(backFromLeftEdge(), backAtEdge, 0.01f) << "the back button stands at the new left edge";
        EXPECT_EQ(
            lines(layoutFaults(game.world(), std::string(c.name) + " closed, the frame after the resize")),
            "");
        ASSERT_EQ(game.play("press PanelOther/2\nwait 1s"), "");
        // Wider than 2:1 counts as showing the whole room: 1260 and 1188 exceed 2 * 540 = 1080,
        // while 960 does not. At those widths the camera has no need to move to an open box.
        const bool wide = c.game.width > 2 * c.game.height;
        EXPECT_NEAR(camera->transform().position().x, wide ? 0.0f : -2.0f, 0.01f)
            << "the camera looks at the open box unless the screen shows the whole room";
        // Goes through 4:3 and back with the left box open, so the open panel and the shifted
        // camera have to follow two changes of shape.
        ASSERT_EQ(game.play("window 720x540\nwait 1f\nwindow " + size + "\nwait 1f"), "");
        EXPECT_EQ(lines(layoutFaults(game.world(), std::string(c.name) + " left open, resized while open")),
                  "");
        // Closes the left box again. The cases below press an opener to open its box, so they need
        // both boxes closed.
        ASSERT_EQ(game.play("press PanelOther/2\nwait 1s"), "");

        struct Opened
        {
            // The object pressed to open the box and, at the end of the case, to close it again.
            const char* opener;
            // How long to wait before the window changes: 0.3s catches the box while it is still
            // moving, 1.5s finds it at rest.
            const char* wait;
            const char* moment;
        } openedAt43[] = {{"Panel/2", "0.3s", " right box opening at 4:3"},
                          {"PanelOther/2", "1.5s", " left box open at 4:3"}};
        for (const Opened& opened : openedAt43)
        {
            const std::string moment = std::string(c.name) + opened.moment;
            ASSERT_EQ(game.play(std::string("window 720x540\nwait 1f\npress ") + opened.opener + "\nwait " +
                                opened.wait + "\nwindow " + size + "\nwait 1f"),
                      "");
            // Right after the resize only the room picture and the back button are checked. The
            // full layout gets another second, so that a box caught halfway can finish opening.
            EXPECT_EQ(lines(stripFaults(game.world(), moment + ", the frame after the resize")), "");
            EXPECT_NEAR(backFromLeftEdge(), backAtEdge, 0.01f) << moment;
            if (wide)
            {
                EXPECT_NEAR(camera->transform().position().x, 0.0f, 0.01f)
                    << moment << ": a screen that shows the whole room takes the camera back at once";
            }
            ASSERT_EQ(game.play("wait 1s"), "");
            EXPECT_EQ(lines(layoutFaults(game.world(), moment + ", a second after the resize")), "");
            // The second press closes the box, which returns to the state the next round starts
            // from. The camera must then be centred at every shape, wide or not.
            ASSERT_EQ(game.play(std::string("press ") + opened.opener + "\nwait 1s"), "");
            EXPECT_NEAR(camera->transform().position().x, 0.0f, 0.01f)
                << moment << ": the closed box leaves the camera centred";
        }
    }
}

TEST(LayoutAlbum, TheViewersControlsStayOffThePhotoAtEveryShape)
{
    // The folder and the redirect are declared before the game, so they are in place when it
    // starts and are removed only after it has closed. The photo taken below goes there and not
    // among the user's pictures.
    ScopedTempDir pictures("layout-album");
    ScopedEnv redirect("XDG_PICTURES_DIR", pictures.path().c_str());
    Game game(960, 540);
    // Takes a photo, keeps it, opens the album and then its first thumbnail. Waiting for exactly
    // one thumbnail works because the pictures folder starts out empty.
    ASSERT_EQ(game.play(toMain("Ch1") +
                        "press TakePhotoButton\nwait 1.2s\npress PhotoBG/4\nwait 2s\n"
                        "press AlbumButton\nwait until AlbumPage.PhotoAlbum.thumbnailsShown == 1 5s\n"
                        "press Thumb_0\nwait 1s"),
              "");
    for (const char* size : {"960x540", "720x540", "864x540", "1260x540"})
    {
        SCOPED_TRACE(size);
        ASSERT_EQ(game.play(std::string("window ") + size + "\nwait 2f"), "");
        const World& world = game.world();
        DrawQuad photo;
        // The quad that is really drawn is measured, as it can differ from the image's rectangle.
        // The assertion also stops the test when there is nothing to draw, since an empty photo
        // would be clear of every control.
        ASSERT_TRUE(world.find("AlbumViewer")->child(1)->getComponent<UiImage>()->buildQuad(photo));
        const Box shown = screenBox(world, "photo", photo.corners[0], photo.corners[2]);
        const Box screen{"screen", 0, 0, static_cast<float>(world.screen().width),
                         static_cast<float>(world.screen().height)};
        for (const char* name : {"Back", "Delete"})
        {
            const Box control = boxOf(world, *world.find(name)->getComponent<RectTransform>(), name);
            EXPECT_TRUE(control.inside(screen)) << describe(control);
            EXPECT_FALSE(control.overlaps(shown)) << describe(control) << " on " << describe(shown);
        }
    }
}

// Four shapes with two figures give eight tests. The height is 540 in all of them, so only the
// width and the figure vary.
INSTANTIATE_TEST_SUITE_P(Shapes, Layout,
                         ::testing::Values(Shape{720, 540, "4:3", "Ch1"}, Shape{720, 540, "4:3", "Ch2"},
                                           Shape{864, 540, "16:10", "Ch1"}, Shape{864, 540, "16:10", "Ch2"},
                                           Shape{960, 540, "16:9", "Ch1"}, Shape{960, 540, "16:9", "Ch2"},
                                           Shape{1260, 540, "21:9", "Ch1"}, Shape{1260, 540, "21:9", "Ch2"}),
                         shapeName);

} // namespace
