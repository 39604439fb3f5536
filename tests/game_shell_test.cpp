// The game shell: scene flow and chooser, splash and title, the main room's background and button
// placement, the motion effects and the push registration, on small worlds built in code.
#include "FBS/FBS.h"
#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/EyesLook.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/ObjectAnimations.h"
#include "Scripts/OpenScene.h"
#include "Scripts/PutNearScreen.h"
#include "Scripts/RandomBG.h"
#include "Scripts/Splash.h"
#include "Scripts/StartAnimation.h"
#include "Scripts/SwipeAndPinch.h"
#include "Scripts/TalkScript.h"
#include "Scripts/WebCamPhotoCamera.h"
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/HeadlessCamera.h"
#include "engine/headless/HeadlessPermissions.h"
#include "engine/headless/HeadlessPush.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/platform/sdl/SdlImageCodec.h"
#include "engine/platform/sdl/Window.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SurfaceRenderer.h"
#include "engine/render/SvgStretch.h"
#include "engine/services/Audio.h"
#include "engine/services/DeviceCamera.h"
#include "engine/services/Permissions.h"
#include "engine/services/Preferences.h"
#include "engine/services/Push.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <thread>

using namespace engine;

namespace
{

// Game time of one step: 15 steps are a quarter of a second, 60 a full one.
constexpr float kFrame = 1.0f / 60.0f;

/// A world with headless services, the animation system, the game's build order and a scene builder
/// that runs the test's set-up for each scene name.
class ShellWorld
{
  public:
    World world;
    // Read when a scene is built, so a test may set it after the world exists. Left empty, every
    // scene name builds an empty scene.
    std::function<void(World&, const std::string&)> build;

    // The services are in place before a test can add objects that look them up. The fixed seed
    // makes random draws repeat from run to run; a test that wants other draws seeds again before
    // its first step.
    ShellWorld()
    {
        setContentRoot(RAVLO_SOURCE_DIR);
        log::setEcho(false);
        world.setService<AudioDevice>(createHeadlessAudio());
        world.setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        world.setService<Permissions>(std::make_unique<HeadlessPermissions>());
        world.setService<PushClient>(std::make_unique<HeadlessPush>());
        world.random().seed(7);
        world.addSystem(std::make_unique<AnimationSystem>());
        world.setBuildOrder({"Splash", "CharacterChooser", "Main"});
        // The lambda holds `this`, so the ShellWorld must stay at its address while its world can
        // load scenes. It answers true whatever the name, so a load succeeds even where the test
        // built nothing.
        world.setSceneBuilder(
            [this](World& w, const std::string& name)
            {
                if (build)
                    build(w, name);
                return true;
            });
    }
    ~ShellWorld() { log::setEcho(true); }

    void steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }
    /// Steps until game time reaches t seconds.
    void runUntil(double t)
    {
        // Adding up sixtieths can end a hair below t; the small tolerance keeps that from costing
        // an extra frame. The time reached lies less than a frame past t, and a t already passed
        // runs no step.
        while (world.time() + 1e-9 < t)
            world.step(kFrame);
    }

    // The cast relies on the constructor having installed the headless type; a test that sets
    // another push service must not call this.
    HeadlessPush& push() { return static_cast<HeadlessPush&>(*world.service<PushClient>()); }
    HeadlessPermissions& permissions()
    {
        return static_cast<HeadlessPermissions&>(*world.service<Permissions>());
    }

    /// Names of the clips played so far on any source, in order.
    std::vector<std::string> played(AudioEvent::Kind kind)
    {
        // Filled from the device's whole event list, so a later call returns the earlier names
        // again. Tests therefore compare full histories, or take the last name.
        std::vector<std::string> names;
        for (const AudioEvent& event : world.service<AudioDevice>()->events())
            if (event.kind == kind)
                names.push_back(event.clip);
        return names;
    }

    // Only a name and a length, with no samples: enough for tests that check which clip was played
    // and how long it is waited for.
    AudioClip clip(const std::string& name, float length)
    {
        auto data = std::make_shared<AudioClipData>();
        data->name = name;
        data->length = length;
        return data;
    }

    /// "AudioController" with its two sources, music clips "music0".."music2" and sound clips
    /// "sound0".."sound20" (voice lengths as given).
    AudioController* addAudio(float motherVoice = 1.87f, float childVoice = 1.55f)
    {
        GameObject* object = world.createObject("AudioController");
        auto* controller = object->addComponent<AudioController>();
        object->addComponent<AudioSource>()->loop = true;
        object->addComponent<AudioSource>();
        for (int i = 0; i < 3; ++i)
            controller->musicList.push_back(clip("music" + std::to_string(i), 30));
        for (int i = 0; i < 21; ++i)
            controller->soundList.push_back(clip("sound" + std::to_string(i), 0.5f));
        // The loop above gave all 21 sounds 0.5 s. Entries 16 and 18, the mother's and the child's
        // voice, are replaced here because their lengths time the figures' exit, so the list must
        // be filled first.
        controller->soundList[16] = clip("sound16", motherVoice);
        controller->soundList[18] = clip("sound18", childVoice);
        return controller;
    }
};

// The renderer has no picture yet; the caller sets one or leaves that to the component under test.
GameObject* addSprite(World& world, const std::string& name)
{
    GameObject* object = world.createObject(name);
    object->addComponent<SpriteRenderer>();
    return object;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Splash and title

TEST(Splash, SetsItsTriggerAndLoadsTheChooserAfterTwoPointThreeSeconds)
{
    ShellWorld shell;
    // Filled in when the builder runs and good only while the splash scene lives, so it is read
    // before the change to the chooser.
    Animator* animator = nullptr;
    shell.build = [&](World& w, const std::string& name)
    {
        if (name != "Splash")
            return;
        GameObject* splash = w.createObject("Splash");
        animator = splash->addComponent<Animator>();
        animator->controller = "splash_controller";
        splash->addComponent<Splash>();
    };
    ASSERT_TRUE(shell.world.loadSceneNow("Splash"));
    shell.steps(1);
    EXPECT_EQ(animator->currentState(), "Intro");
    // The two checks bracket the change: at 2.28 s the splash still stands, by 2.34 s the chooser
    // has replaced it. Each bound leaves room for whole frames of about 0.017 s.
    shell.runUntil(2.28);
    EXPECT_EQ(shell.world.sceneName(), "Splash");
    shell.runUntil(2.34);
    EXPECT_EQ(shell.world.sceneName(), "CharacterChooser");
}

// The mark is made ahead while it is hidden and kept between runs: it pops in once its picture is in,
// never rasterised in a splash frame, at the next start too.
TEST(Splash, MarkPopsInOnceItsPictureIsMadeAheadAndKept)
{
    // The process id keeps test runs side by side out of each other's folder.
    const std::filesystem::path kept =
        std::filesystem::temp_directory_path() / ("ravlo-splash-mark-" + std::to_string(::getpid()));
    // An earlier run with the same process id may have left pictures here, which would make the
    // first start look like the second.
    std::filesystem::remove_all(kept);
    // Both starts use the same folder with a new world and window. The first has to make the
    // picture, the second can find it kept, and the splash must behave alike in both.
    for (int start = 0; start < 2; ++start)
    {
        ShellWorld shell;
        auto window = Window::create({.width = 640, .height = 360, .headless = true});
        ASSERT_NE(window, nullptr);
        shell.world.setScreen(window->screen());
        // The world owns the renderer; this pointer is borrowed and is used no longer than `shell`
        // lives.
        Renderer* renderer = &shell.world.addSystem(std::make_unique<Renderer>(window->renderDevice()));
        renderer->keepPicturesIn(kept);
        Animator* animator = nullptr;
        SpriteRenderer* mark = nullptr;
        shell.build = [&](World& w, const std::string& name)
        {
            if (name != "Splash")
                return;
            GameObject* eye = w.createObject("Main Camera");
            eye->setTag("MainCamera");
            eye->transform().setPosition({0, 0, -10});
            eye->addComponent<Camera>();
            GameObject* splash = w.createObject("Splash");
            animator = splash->addComponent<Animator>();
            animator->controller = "splash_controller";
            splash->addComponent<Splash>();
            mark = w.createObject("Mark", splash)->addComponent<SpriteRenderer>();
            mark->sprite = loadSprite("studio_mark");
            // Starts fully transparent, so the mark stays hidden while its picture is being made.
            mark->color.a = 0;
        };
        ASSERT_TRUE(shell.world.loadSceneNow("Splash"));
        shell.steps(1);
        // One step in, the mark's picture is not ready, so the animator holds its waiting state.
        // The splash of the test before has no mark and is in Intro by then.
        EXPECT_EQ(animator->currentState(), "Waiting") << "start " << start;
        // Frames that take no game time until the worker's picture is uploaded: the mark's wait is game time.
        for (int wait = 0; wait < 500 && !renderer->held(*mark->sprite).texture; ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            shell.world.step(0);
        }
        shell.steps(2);
        EXPECT_EQ(animator->currentState(), "Intro") << "start " << start;
        // Only three steps have taken game time, about 0.05 s. Staying below the wait limit shows
        // that the picture's arrival started the intro, not the limit running out.
        EXPECT_LT(shell.world.time(), Splash::kMarkWaitSeconds) << "start " << start;
        EXPECT_TRUE(renderer->held(*mark->sprite).texture) << "start " << start;
        // Counts the folder's entries. It must be one at the second start as well, so that start
        // adds no second copy.
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(kept), std::filesystem::directory_iterator()),
            1)
            << "the mark is kept for the next start";
    }
    std::filesystem::remove_all(kept);
}

namespace
{
/// The chooser's objects that the title animation touches.
struct TitleStage
{
    Animator* play = nullptr;
    Animation* header = nullptr;
    Animation* child = nullptr;
    Animation* mother = nullptr;
    AudioController* audio = nullptr;

    explicit TitleStage(ShellWorld& shell)
    {
        World& w = shell.world;
        audio = shell.addAudio();
        GameObject* playObject = w.createObject("Play");
        play = playObject->addComponent<Animator>();
        play->controller = "play_button";
        auto makePlayer = [&](const char* name, const char* clip)
        {
            auto* player = w.createObject(name)->addComponent<Animation>();
            // Automatic play is off, so isPlaying becomes true only when the component under test
            // starts the clip.
            player->clips = {clip};
            player->playAutomatically = false;
            return player;
        };
        header = makePlayer("Header", "title_enter");
        child = makePlayer("Ch1", "ch1");
        mother = makePlayer("Ch2", "ch2");
        // The component gets no references to the stage, so it has to find the objects itself; the
        // names given above are part of the set-up and must match those it looks for.
        w.createObject("Title")->addComponent<StartAnimation>();
    }
};
} // namespace

// While the startup screen shows, the component stays and starts nothing. The first step after
// that starts the title, the play button and the music, but not the figures, and removes the
// component, so the entrance cannot run twice.
TEST(StartAnimation, WaitsForTheStartupScreenThenPlaysTheFullEntranceOnce)
{
    ShellWorld shell;
    TitleStage stage(shell);
    // Set before the first step, since that step would otherwise start the entrance.
    shell.world.setStartupScreenShowing(true);
    shell.steps(3);
    EXPECT_FALSE(stage.header->isPlaying());
    EXPECT_TRUE(shell.played(AudioEvent::Kind::Play).empty());
    ASSERT_NE(shell.world.findComponent<StartAnimation>(), nullptr);

    shell.world.setStartupScreenShowing(false);
    shell.steps(1);
    EXPECT_TRUE(stage.header->isPlaying());
    EXPECT_FALSE(stage.child->isPlaying());
    EXPECT_TRUE(stage.play->getBool("start"));
    EXPECT_FALSE(stage.play->getBool("idle"));
    EXPECT_EQ(shell.played(AudioEvent::Kind::Play), std::vector<std::string>{"music0"});
    EXPECT_EQ(shell.world.findComponent<StartAnimation>(), nullptr);
    // More frames must not start the music again; the history still holds one entry.
    shell.steps(5);
    EXPECT_EQ(shell.played(AudioEvent::Kind::Play).size(), 1u);
}

// With "Main" as the last level the component takes its other path: both figures play at once, and
// the title is put straight at its resting place instead of being animated there.
TEST(StartAnimation, BackFromMainBringsTheFiguresInAtOnceWithTheTitleInPlace)
{
    ShellWorld shell;
    TitleStage stage(shell);
    // Set before the first step, in which the component picks its path.
    stage.audio->lastLevel = "Main";
    shell.steps(1);
    EXPECT_TRUE(stage.child->isPlaying());
    EXPECT_TRUE(stage.mother->isPlaying());
    EXPECT_FALSE(stage.header->isPlaying());
    EXPECT_FALSE(stage.play->getBool("start"));
    Vec3 title = stage.header->transform().position();
    EXPECT_FLOAT_EQ(title.y, 3.54f);
    EXPECT_FLOAT_EQ(title.z, -1);
    EXPECT_EQ(shell.played(AudioEvent::Kind::Play), std::vector<std::string>{"music0"});
}

// ---------------------------------------------------------------------------------------------------
// Background

namespace
{
// Pieces of the main room that RandomBG drives. The tests read these pointers after stepping to
// see what it drew, played and switched on.
struct MainRoomStage
{
    GameObject* child = nullptr;
    GameObject* mother = nullptr;
    Animation* left = nullptr;
    Animation* right = nullptr;
    RandomBG* background = nullptr;
    SpriteRenderer* picture = nullptr;
    SpriteRenderer* fade = nullptr;
    SurfaceRenderer* photo = nullptr;
    AudioController* audio = nullptr;

    /// The four rooms bg1..bg4 with music clips 1..4 and their photo backdrops.
    MainRoomStage(ShellWorld& shell, const std::string& lastLevel)
    {
        World& w = shell.world;
        audio = shell.addAudio();
        audio->lastLevel = lastLevel;
        // addAudio supplies music0 to music2. Two more make index 4 valid, since room n plays the
        // clip at index n and music0 belongs to no room.
        for (int i = 3; i <= 4; ++i)
            audio->musicList.push_back(shell.clip("music" + std::to_string(i), 30));
        GameObject* bg = addSprite(w, "MainBG");
        picture = bg->getComponent<SpriteRenderer>();
        background = bg->addComponent<RandomBG>();
        GameObject* layer = addSprite(w, "RoomFade");
        layer->setParent(bg);
        fade = layer->getComponent<SpriteRenderer>();
        photo = w.createObject("CamPhoto")->addComponent<SurfaceRenderer>();
        child = w.createObject("ravlo");
        mother = w.createObject("ravlo_mom");
        // Starts hidden with the child visible, so the test for the stored mother has to see both
        // objects change.
        mother->setActive(false);
        auto makeBox = [&](const char* name)
        {
            auto* player = w.createObject(name)->addComponent<Animation>();
            player->clips = {"ch1"};
            player->playAutomatically = false;
            return player;
        };
        left = makeBox("BoxLeft");
        right = makeBox("BoxRight");
        background->ravlo = child;
        background->mom = mother;
        background->bLeft = left;
        background->bRight = right;
        // The list counts from 0 but names and music count from 1: rooms[0] holds bg1, music index
        // 1 and photo_bg1.
        for (int n = 1; n <= 4; ++n)
            background->rooms.push_back({loadSprite("bg" + std::to_string(n)),
                                         n,
                                         loadSprite("photo_bg" + std::to_string(n)),
                                         {},
                                         {}});
        background->fadeLayer = fade;
        background->photoBackdrop = photo;
    }

    /// The room number n of the background "bg<n>" shown.
    int shown() const { return std::stoi(picture->spriteName().substr(2)); }
};

// Takes the number counted from 1, as `shown` returns it, not the list index that `room` returns.
std::string roomName(int n)
{
    return "bg" + std::to_string(n);
}
} // namespace

TEST(RandomBG, ShowsTheStoredCharacterOnly)
{
    struct Case
    {
        int player;
        bool childActive, motherActive;
    } cases[] = {{0, true, false}, {1, false, true}, {5, true, false}};
    // A new world per case, because the choice is made as the component starts. The preference is
    // stored before the first step for the same reason.
    for (const Case& c : cases)
    {
        SCOPED_TRACE("Player " + std::to_string(c.player));
        ShellWorld shell;
        prefs::set(shell.world, prefs::kPlayer, c.player);
        // Player 5 is neither character, and the background then leaves both objects as they are.
        // The mother is switched on by hand for that case to prove it: she must still be active,
        // although the table says false.
        MainRoomStage stage(shell, "CharacterChooser");
        if (c.player == 5)
            stage.mother->setActive(true);
        shell.steps(1);
        EXPECT_EQ(stage.child->activeSelf(), c.childActive);
        EXPECT_EQ(stage.mother->activeSelf(), c.player == 5 ? true : c.motherActive);
    }
}

TEST(RandomBG, BackgroundMusicAndPhotoBackdropMatchAndBoxesEnterOnlyFromTheChooser)
{
    std::set<int> drawn;
    // 24 seeds with two last levels make 48 worlds. The seeds are fixed, so the rooms drawn are
    // the same at each run and the final check on all four does not depend on luck.
    for (int seed = 0; seed < 24; ++seed)
        for (const char* lastLevel : {"CharacterChooser", "Main"})
        {
            SCOPED_TRACE(std::string(lastLevel) + " seed " + std::to_string(seed));
            ShellWorld shell;
            shell.world.random().seed(static_cast<unsigned>(seed));
            MainRoomStage stage(shell, lastLevel);
            shell.steps(1);
            bool fromChooser = std::string(lastLevel) == "CharacterChooser";
            EXPECT_EQ(stage.left->isPlaying(), fromChooser);
            EXPECT_EQ(stage.right->isPlaying(), fromChooser);
            // `shown` drops the leading "bg" and reads the rest as a number, so it needs a room to
            // be drawn already: "bg3" gives 3. Hence the step before it.
            int n = stage.shown();
            ASSERT_TRUE(n >= 1 && n <= 4) << n;
            drawn.insert(n);
            EXPECT_EQ(stage.background->room(), n - 1);
            EXPECT_EQ(shell.played(AudioEvent::Kind::Play),
                      std::vector<std::string>{"music" + std::to_string(n)});
            EXPECT_EQ(stage.photo->picture->name(), "photo_" + roomName(n));
            // The first room appears at once; the fade layer is used for later changes.
            EXPECT_FALSE(stage.fade->enabled());
        }
    EXPECT_EQ(drawn.size(), 4u) << "every room can be drawn";
}

// After the first draw the control goes through the list in order. Music and photo backdrop change
// on the press, while the main picture changes when the fade has ended; four presses lead back to
// the start.
TEST(RandomBG, TheRoomControlFadesToTheNextRoomWithItsMusicAndComesRoundAgain)
{
    ShellWorld shell;
    MainRoomStage stage(shell, "Main");
    shell.steps(1);
    const int first = stage.shown();
    int expected = first;
    for (int step = 0; step < 4; ++step)
    {
        int from = expected;
        // Steps 1, 2, 3, 4 and back to 1: room 4 gives 4 % 4 + 1 = 1.
        expected = expected % 4 + 1;
        SCOPED_TRACE("room " + std::to_string(from) + " to " + std::to_string(expected));
        stage.background->randomBG();
        EXPECT_EQ(shell.played(AudioEvent::Kind::Play).back(), "music" + std::to_string(expected));
        EXPECT_EQ(stage.photo->picture->name(), "photo_" + roomName(expected));
        EXPECT_EQ(stage.shown(), from) << "the old room stays behind the fade";
        EXPECT_TRUE(stage.fade->enabled());
        EXPECT_EQ(stage.fade->spriteName(), roomName(expected));
        // 15 frames are 0.25 s and bring the layer to half its strength, so a full fade takes
        // about 0.5 s, or 30 frames. The next 16 make 31, one frame beyond the end.
        shell.steps(15);
        EXPECT_NEAR(stage.fade->color.a, 0.5f, 0.05f);
        shell.steps(16);
        EXPECT_EQ(stage.shown(), expected);
        EXPECT_FALSE(stage.fade->enabled());
    }
    EXPECT_EQ(expected, first);
    // One start at the beginning and one for each of the four presses; the end of a fade must not
    // start the music again.
    EXPECT_EQ(shell.played(AudioEvent::Kind::Play).size(), 5u);
}

// The second press puts the first target into the main picture at once and starts a new fade from
// nothing. From room 1, the presses show 2 and fade in 3; from room 4, they show 1 and fade in 2.
TEST(RandomBG, APressDuringAFadeFinishesItAndFadesOnToTheRoomAfter)
{
    ShellWorld shell;
    MainRoomStage stage(shell, "Main");
    shell.steps(1);
    const int first = stage.shown();
    stage.background->randomBG();
    shell.steps(5);
    stage.background->randomBG();
    EXPECT_EQ(stage.shown(), first % 4 + 1);
    EXPECT_EQ(stage.fade->spriteName(), roomName((first + 1) % 4 + 1));
    // Near zero proves a new fade: after five frames the first one had already passed this value.
    EXPECT_LT(stage.fade->color.a, 0.05f);
}

TEST(RandomBG, WithoutRoomsNothingIsDrawnAndWithoutAFadeLayerTheRoomSwitchesAtOnce)
{
    {
        ShellWorld shell;
        // Opened before the first step, so it also catches a line logged while the component
        // starts.
        log::Capture capture;
        MainRoomStage stage(shell, "Main");
        stage.background->rooms.clear();
        // A picture set by hand, to show that neither the start nor a press touches it when there
        // are no rooms.
        stage.picture->sprite = loadSprite("bg1");
        shell.steps(1);
        stage.background->randomBG();
        // 40 frames outlast a fade of about 30, so a change that was merely delayed would show
        // too.
        shell.steps(40);
        EXPECT_TRUE(capture.contains("lists no rooms"));
        EXPECT_EQ(stage.picture->spriteName(), "bg1");
        EXPECT_EQ(stage.background->room(), -1);
        EXPECT_TRUE(shell.played(AudioEvent::Kind::Play).empty());
    }
    {
        ShellWorld shell;
        MainRoomStage stage(shell, "Main");
        // With no layer to fade on, the press itself must change the picture; no step is run
        // before the check.
        stage.background->fadeLayer.reset();
        shell.steps(1);
        const int first = stage.shown();
        stage.background->randomBG();
        EXPECT_EQ(stage.shown(), first % 4 + 1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Button placement

TEST(PutNearScreen, PinsTheButtonsToTheScreenEdges)
{
    // rightEdge is the x of the screen's right border in world units, 5 * width / height: 1780 x
    // 1000 gives 8.9 and 1440 x 1080 gives 20 / 3.
    struct Case
    {
        int width, height;
        float rightEdge;
    } cases[] = {{1780, 1000, 8.9f}, {1440, 1080, 20.0f / 3}, {1920, 1080, 80.0f / 9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        ShellWorld shell;
        World& w = shell.world;
        // The screen size comes before the first step, in which the buttons are placed by it.
        w.setScreen({c.width, c.height});
        GameObject* camera = w.createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->transform().setPosition({0, 0, -10});
        camera->addComponent<Camera>();
        // The starting z of 2 and the different heights are chosen so the checks can tell what the
        // placing keeps and what it resets.
        auto makeButton = [&](const char* name, float width, Vec3 at)
        {
            GameObject* button = w.createObject(name);
            button->addComponent<RectTransform>()->setSizeDelta({width, width});
            button->transform().setPosition(at);
            return button;
        };
        GameObject* back = makeButton("back", 150, {0, 4, 2});
        GameObject* take = makeButton("take", 140, {1, 3.5f, 2});
        GameObject* room = makeButton("room", 140, {-1, 2, 2});
        auto* placer = w.createObject("placer")->addComponent<PutNearScreen>();
        placer->back = back;
        placer->tkPht = take;
        placer->rmPht = room;
        shell.steps(1);

        Vec3 b = back->transform().position(), t = take->transform().position(),
             r = room->transform().position();
        // At 1780 x 1000 this is 0.5 - 8.9 + 0.1 = -8.3. The 0.5 is a fixed amount, not derived
        // from the button's width of 150.
        EXPECT_NEAR(b.x, 0.5f - c.rightEdge + 0.1f, 1e-4);
        // Half of the width 140 is 70, and 70 / 112.5 is about 0.622, so at 1780 x 1000 the button
        // sits at 8.9 - 0.622 - 0.1 = 8.178. The room button has the same width and gets the same
        // x.
        EXPECT_NEAR(t.x, c.rightEdge - 70 / 112.5f - 0.1f, 1e-4);
        EXPECT_FLOAT_EQ(r.x, t.x);
        // Heights are kept as they were set, whereas z goes from 2 to 0.
        EXPECT_FLOAT_EQ(b.y, 4);
        EXPECT_FLOAT_EQ(t.y, 3.5f);
        EXPECT_FLOAT_EQ(r.y, 2);
        EXPECT_EQ(b.z, 0);
        EXPECT_EQ(t.z, 0);
        EXPECT_EQ(r.z, 0);
    }
}

// ---------------------------------------------------------------------------------------------------
// Motion effects

TEST(ObjectAnimations, SetPivotShiftsBackByTheSameAmountAndIgnoresNoRectangle)
{
    ShellWorld shell;
    // A missing rectangle must be ignored without a crash, so this call has nothing further to
    // check.
    ObjectAnimations::SetPivot(nullptr, {0, 1});
    GameObject* object = shell.world.createObject("rect");
    auto* rect = object->addComponent<RectTransform>();
    object->transform().setPosition({1, 2, 3});
    ObjectAnimations::SetPivot(rect, {0, 1});
    EXPECT_EQ(rect->pivot(), (Vec2{0, 1}));
    Vec3 p = object->transform().position();
    // The shift is +4.485 in x and -4.485 in y, from (1, 2) to (5.485, -2.485), and z is set to 0
    // instead of kept. OpenScene::SetPivot shifts by the same amounts the other way, so one call
    // of each cancels out.
    EXPECT_FLOAT_EQ(p.x, 5.485f);
    EXPECT_FLOAT_EQ(p.y, -2.485f);
    EXPECT_EQ(p.z, 0);
}

namespace
{
// One sprite with the effects component and no effect chosen; a test raises one or more flags
// before stepping.
struct EffectStage
{
    GameObject* object = nullptr;
    ObjectAnimations* effects = nullptr;

    EffectStage(ShellWorld& shell, float scale)
    {
        object = shell.world.createObject("thing");
        object->transform().setLocalScale({scale, scale, scale});
        object->addComponent<SpriteRenderer>();
        effects = object->addComponent<ObjectAnimations>();
    }
    float scaleX() const { return object->transform().localScale().x; }
};
} // namespace

TEST(ObjectAnimations, ShrinkModeDestroysBelowItsSize)
{
    ShellWorld shell;
    EffectStage stage(shell, 1);
    stage.effects->smaller = true;
    // The Ref turns false once the object is destroyed, while the plain pointer in `stage` would
    // be left pointing at nothing. The loop reads the scale only while the Ref holds.
    Ref<GameObject> object(stage.object);
    float smallest = 1;
    int frames = 0;
    while (object && frames < 100)
    {
        // Taken before the step, so the last value kept is the size at which the object was last
        // alive. The limit of 100 frames ends the loop if it is not destroyed at all.
        smallest = std::min(smallest, stage.scaleX());
        shell.steps(1);
        ++frames;
    }
    EXPECT_FALSE(object);
    EXPECT_NEAR(smallest, 0.48f, 0.005f);
}

// Starting at 0.99, one step of growth has to stop at 1 and not pass it. The comparison is exact,
// and three more frames must not change the size again.
TEST(ObjectAnimations, GrowModeReachesExactlyOne)
{
    ShellWorld shell;
    EffectStage stage(shell, 0.99f);
    stage.effects->bigger = true;
    shell.steps(1);
    EXPECT_EQ(stage.object->transform().localScale(), (Vec3{1, 1, 1}));
    shell.steps(3);
    EXPECT_EQ(stage.object->transform().localScale(), (Vec3{1, 1, 1}));
}

TEST(ObjectAnimations, FadeWithoutUiImageTurnsTheSpriteTransparentAtOnce)
{
    ShellWorld shell;
    EffectStage stage(shell, 1);
    stage.effects->changeAlpha = true;
    shell.steps(1);
    // One frame takes the sprite's alpha from 1 to below zero, so the check is for less than 0
    // rather than for 0.
    EXPECT_LT(stage.object->getComponent<SpriteRenderer>()->color.a, 0);
}

// With two flags raised, `turn` acts and `smaller` is left out: three frames turn the object 15
// degrees, 5 a frame, and its scale stays 1.
TEST(ObjectAnimations, OnlyTheEarlierOfTwoFlagsActs)
{
    ShellWorld shell;
    EffectStage stage(shell, 1);
    stage.effects->turn = true;
    stage.effects->smaller = true;
    shell.steps(3);
    EXPECT_FLOAT_EQ(stage.scaleX(), 1);
    EXPECT_NEAR(stage.object->transform().localEulerAngles().z, 15, 1e-3);
}

TEST(ObjectAnimations, SpinAwayUndoesThePivotShiftAndHidesTheImageOnThe26thFrame)
{
    ShellWorld shell;
    GameObject* button = shell.world.createObject("Play");
    auto* rect = button->addComponent<RectTransform>();
    auto* image = button->addComponent<UiImage>();
    auto* effects = button->addComponent<ObjectAnimations>();
    button->transform().setPosition({1, -0.5f, 0});
    shell.steps(1);

    // Builds by hand the state OpenScene leaves when play is pressed: half size, pivot at the top
    // left and the position moved by -4.485 and +4.485. The effect is expected to take that move
    // back.
    button->transform().setLocalScale({0.5f, 0.5f, 1});
    rect->setPivot({0, 1});
    button->transform().setPosition({1 - 4.485f, -0.5f + 4.485f, 0});
    effects->turn_smaller_changeAlpha = true;

    // The first frame restores pivot and position and also starts the motion: 10 degrees of turn,
    // 0.02 off the alpha and 0.02 off the scale.
    shell.steps(1);
    EXPECT_EQ(rect->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_NEAR(button->transform().position().x, 1, 1e-5);
    EXPECT_NEAR(button->transform().position().y, -0.5f, 1e-5);
    EXPECT_NEAR(button->transform().localEulerAngles().z, 10, 1e-3);
    EXPECT_FLOAT_EQ(image->color.a, 0.98f);
    EXPECT_FLOAT_EQ(button->transform().localScale().x, 0.48f);

    // This makes 25 frames in all. At 0.02 a frame the scale of 0.5 is then used up, and the 26th
    // frame ends the effect: the image is switched off and the flag cleared, but the object stays
    // active.
    shell.steps(24);
    EXPECT_TRUE(image->enabled());
    EXPECT_TRUE(effects->turn_smaller_changeAlpha);
    shell.steps(1);
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(effects->turn_smaller_changeAlpha);
    EXPECT_TRUE(button->activeSelf());
}

// ---------------------------------------------------------------------------------------------------
// Push registration

TEST(FBS, FetchesTheInstanceWhenAvailableAndDropsItsHandlersWithItsObject)
{
    ShellWorld shell;
    log::Capture capture;
    GameObject* object = shell.world.createObject("AudioController");
    object->addComponent<FBS>();
    shell.steps(2);
    // One fetch and one handler of each kind: two steps must not register or fetch twice.
    EXPECT_EQ(shell.push().instanceFetches(), 1);
    EXPECT_EQ(shell.push().tokenHandlers(), 1);
    EXPECT_EQ(shell.push().messageHandlers(), 1);

    // The token's arrival may be logged, its value may not. The checks below want one mention of a
    // token and no trace of the text raised here.
    shell.push().raiseToken("secret-token-value");
    shell.push().raiseMessage({"sender-42"});
    shell.steps(1);
    EXPECT_TRUE(capture.contains("Received a new message from: sender-42"));
    EXPECT_FALSE(capture.contains("secret-token-value"));
    EXPECT_EQ(capture.count("token"), 1);

    // The handlers must go with the object that registered them; otherwise the message raised
    // afterwards would call into a destroyed component.
    shell.world.destroy(object);
    shell.steps(1);
    EXPECT_EQ(shell.push().tokenHandlers(), 0);
    EXPECT_EQ(shell.push().messageHandlers(), 0);
    shell.push().raiseMessage({"late"});
    shell.steps(1);
    EXPECT_FALSE(capture.contains("late"));
}

// A failed check stops the instance from being fetched, but the message handler stays registered.
// The status name must appear in the log so the cause can be read there.
TEST(FBS, LogsAFailedCheckWithTheStatusNameAndKeepsItsHandlers)
{
    ShellWorld shell;
    log::Capture capture;
    shell.push().setCheckStatus(3, "MissingServices");
    shell.world.createObject("AudioController")->addComponent<FBS>();
    shell.steps(2);
    EXPECT_EQ(shell.push().instanceFetches(), 0);
    bool found = false;
    // The lines are walked one by one because the name has to stand in a line marked as an error;
    // a plain text search would accept it in any line.
    for (const log::Line& line : capture.lines())
        found |= line.error && line.text.find("MissingServices") != std::string::npos;
    EXPECT_TRUE(found);
    EXPECT_EQ(shell.push().messageHandlers(), 1);
}

// ---------------------------------------------------------------------------------------------------
// Animation data of the shell

TEST(ShellAnimations, EveryClipAndControllerLoads)
{
    // No ShellWorld is made here, so the test points the content root at the shipped data itself.
    setContentRoot(RAVLO_SOURCE_DIR);
    for (const char* clip : {"splash_hidden", "splash_intro", "title_enter", "play_start", "play_pulse",
                             "ch1", "ch2", "figure_rest", "figure_light", "figure_glow", "load_spin"})
        EXPECT_NE(loadAnimationClip(clip), nullptr) << clip;
    for (const char* controller : {"splash_controller", "play_button", "figure_ch1", "figure_ch2"})
        EXPECT_NE(loadAnimatorController(controller), nullptr) << controller;
}

// ---------------------------------------------------------------------------------------------------
// Scene flow and chooser

namespace
{
/// Clip and controller files of the chooser figures with lengths of their own (child 1.6 s, mother
/// 1.2 s), so that tests can tell a figure's clip length from the voice length.
class FigureClips
{
  public:
    // Writes a small data folder and makes it the content root. The lengths 1.6 and 1.2 differ
    // from each other and from the default voices of 1.55 and 1.87, so a wrong source for a wait
    // shows in the numbers.
    FigureClips()
    {
        root_ = std::filesystem::temp_directory_path() / ("ravlo_shell_" + std::to_string(::getpid()));
        std::filesystem::create_directories(root_ / "data" / "anim");
        write(
            "ch1",
            R"({"length": 1.6, "tracks": [{"property": "localPosition.x", "keys": [[0, -9], [1.6, -3]]}]})");
        write("ch2",
              R"({"length": 1.2, "tracks": [{"property": "localPosition.x", "keys": [[0, 9], [1.2, 3]]}]})");
        // The controllers have a single state and just the parameters that the scene flow sets and
        // the tests read back.
        write("figure_ch1", R"({"parameters": [{"name": "ravlo"}], "states": [{"name": "Rest"}]})");
        write("figure_ch2", R"({"parameters": [{"name": "mom"}], "states": [{"name": "Rest"}]})");
        write("play_button",
              R"({"parameters": [{"name": "start"}, {"name": "idle"}], "states": [{"name": "Rest"}]})");
        // An earlier test may have loaded shipped clips with the same names. Without clearing,
        // those cached clips would be used instead of the files just written.
        clearAnimationCache();
        setContentRoot(root_);
    }
    ~FigureClips()
    {
        // Undone for the tests that follow: the cache must not hand them these short clips, and
        // the content root must not point into the folder removed next.
        clearAnimationCache();
        setContentRoot(RAVLO_SOURCE_DIR);
        std::filesystem::remove_all(root_);
    }

  private:
    void write(const std::string& name, const std::string& text)
    {
        std::ofstream(root_ / "data" / "anim" / (name + ".json")) << text;
    }
    std::filesystem::path root_;
};

/// The chooser's objects: audio, the two figures with their glow children, the play button carrying
/// the OpenScene and the motion effects, and the loading overlay. "Main" builds an empty scene.
struct ChooserStage
{
    ShellWorld shell;
    // Must stay declared after `shell`. Members are built in order, and the ShellWorld constructor
    // sets the content root to the source tree, which would undo the root set here.
    FigureClips clips;
    OpenScene* flow = nullptr;
    Animation* child = nullptr;
    Animation* mother = nullptr;
    Animator* childGlow = nullptr;
    Animator* motherGlow = nullptr;
    Animator* playAnimator = nullptr;
    Button* playButton = nullptr;
    GameObject* play = nullptr;
    GameObject* overlay = nullptr;
    // Kept as members because `build` runs from the scene builder and not straight from the
    // constructor; they are set before the scene is loaded.
    bool withAudio = true;
    float motherVoice = 1.87f, childVoice = 1.55f;

    ChooserStage(bool audio = true, float motherLength = 1.87f, float childLength = 1.55f)
        : withAudio(audio), motherVoice(motherLength), childVoice(childLength)
    {
        // Builds the chooser only. After a change to "Main" the chooser's objects are gone, so the
        // stage's pointers must not be used any more; the tests then look at the world alone.
        shell.build = [this](World& w, const std::string& name)
        {
            if (name == "CharacterChooser")
                build(w);
        };
        shell.world.loadSceneNow("CharacterChooser");
        // One step lets the components start before a test calls into them.
        shell.steps(1);
    }

    void build(World& w)
    {
        if (withAudio)
            shell.addAudio(motherVoice, childVoice);
        // `glow` is a reference to the stage's pointer, so a call fills in childGlow or motherGlow
        // while returning the figure's player.
        auto figure = [&](const char* name, const char* clip, const char* controller, Animator*& glow)
        {
            GameObject* object = w.createObject(name);
            auto* player = object->addComponent<Animation>();
            player->clips = {clip};
            player->playAutomatically = false;
            // The shadow is created before the glow and is therefore child 0, the place it also
            // has in the shipped chooser.
            w.createObject("Shadow", object);
            glow = w.createObject("Glow", object)->addComponent<Animator>();
            glow->controller = controller;
            // The controller's name is set after the component was added, so awake is called by
            // hand once the name is there.
            glow->awake();
            return player;
        };
        child = figure("Ch1", "ch1", "figure_ch1", childGlow);
        mother = figure("Ch2", "ch2", "figure_ch2", motherGlow);
        play = w.createObject("Play");
        play->addComponent<RectTransform>();
        play->addComponent<UiImage>();
        playButton = play->addComponent<Button>();
        playAnimator = play->addComponent<Animator>();
        playAnimator->controller = "play_button";
        playAnimator->awake();
        flow = play->addComponent<OpenScene>();
        flow->playButton = playButton;
        play->addComponent<ObjectAnimations>();
        overlay = w.createObject("Load_Anim");
        // Hidden means two things: the renderer is off and the spinner child is inactive. The
        // overlay object itself stays active.
        overlay->addComponent<SpriteRenderer>()->setEnabled(false);
        w.createObject("Spinner", overlay)->setActive(false);
    }

    // True only when both parts are on, so a half-shown overlay counts as hidden.
    bool overlayShown() const
    {
        return overlay->getComponent<SpriteRenderer>()->enabled() && overlay->child(0)->activeSelf();
    }
};
} // namespace

// The second call comes in the same frame and the third a frame later; the change under way must
// swallow both. One routine, one click sound, one voice and one scene load prove it.
TEST(OpenScene, TwoQuickTapsStartOneChange)
{
    ChooserStage stage;
    stage.flow->setType(0);
    stage.flow->openScene("Main");
    stage.flow->openScene("Main");
    stage.shell.steps(1);
    stage.flow->openScene("CharacterChooser");
    EXPECT_TRUE(stage.flow->isLoading);
    EXPECT_EQ(stage.shell.world.routineCount(), 1);
    auto oneShots = stage.shell.played(AudioEvent::Kind::PlayOneShot);
    EXPECT_EQ(std::count(oneShots.begin(), oneShots.end(), "sound15"), 1);
    EXPECT_EQ(std::count(oneShots.begin(), oneShots.end(), "sound18"), 1);
    int loads = stage.shell.world.sceneLoads();
    // The child's voice of 1.55 s and the two seconds of overlay add up to 3.55 s, so 4 s cover
    // the whole change.
    stage.shell.runUntil(stage.shell.world.time() + 4);
    EXPECT_EQ(stage.shell.world.sceneName(), "Main");
    EXPECT_EQ(stage.shell.world.sceneLoads(), loads + 1);
    // The new scene is built empty, so finding no controller shows that the old one did not
    // outlive its scene.
    EXPECT_EQ(AudioController::find(stage.shell.world), nullptr);
}

// The first choice is stored and closes the choice by clearing setTypeFlag, so the second is
// ignored. The default of -1 would show if nothing had been stored at all.
TEST(OpenScene, TwoChoicesKeepTheFirst)
{
    ChooserStage stage;
    stage.flow->setType(1);
    stage.flow->setType(0);
    EXPECT_EQ(prefs::get(stage.shell.world, prefs::kPlayer, -1), 1);
    EXPECT_FALSE(stage.flow->setTypeFlag);
}

TEST(OpenScene, TheVoiceLengthTimesTheFiguresExit)
{
    // childTime and motherTime are the clip positions the figures leave from; `wait` is how long
    // the overlay holds back.
    struct Case
    {
        const char* what;
        int player;
        float voice;
        float childTime, motherTime, wait;
        const char* voiceClip;
    } cases[] = {
        // A voice of exactly 1 s is short: each clip starts at its own end and the wait is the chosen
        // figure's clip (the child's, 1.6 s).
        {"short child voice", 0, 1.0f, 1.6f, 1.2f, 1.6f, "sound18"},
        // A long voice: both clips start at 2.5 s and the overlay waits for the voice.
        {"long mother voice", 1, 2.5f, 2.5f, 2.5f, 2.5f, "sound16"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ChooserStage stage(true, c.voice, c.voice);
        stage.flow->setType(c.player);
        double t0 = stage.shell.world.time();
        stage.flow->openScene("Main");

        AnimationState* childClip = stage.child->state("ch1");
        AnimationState* motherClip = stage.mother->state("ch2");
        // The entrance clips are played backwards to lead the figures out. With the long voice
        // they start at 2.5 s, past their own ends, so the child's clip comes back to its last key
        // after 2.5 - 1.6 = 0.9 s and the mother's after 1.3 s.
        EXPECT_FLOAT_EQ(childClip->time(), c.childTime);
        EXPECT_FLOAT_EQ(motherClip->time(), c.motherTime);
        EXPECT_EQ(childClip->speed(), -1);
        EXPECT_EQ(motherClip->speed(), -1);
        EXPECT_TRUE(stage.child->isPlaying("ch1"));
        EXPECT_TRUE(stage.mother->isPlaying("ch2"));
        EXPECT_FLOAT_EQ(stage.flow->animTime(), c.wait);
        // Just the chosen figure lights up; the other one's parameter stays false.
        EXPECT_EQ(stage.childGlow->getBool("ravlo"), c.player == 0);
        EXPECT_EQ(stage.motherGlow->getBool("mom"), c.player == 1);
        auto oneShots = stage.shell.played(AudioEvent::Kind::PlayOneShot);
        EXPECT_EQ(oneShots, (std::vector<std::string>{"sound15", c.voiceClip}));
        EXPECT_EQ(AudioController::find(stage.shell.world)->lastLevel, "CharacterChooser");

        // The overlay must appear within 0.05 s of the wait, three frames to either side. The
        // scene then changes two seconds after the overlay: with a wait of 1.6 s, between 3.55 s
        // and 3.65 s.
        stage.shell.runUntil(t0 + c.wait - 0.05);
        EXPECT_FALSE(stage.overlayShown());
        stage.shell.runUntil(t0 + c.wait + 0.05);
        EXPECT_TRUE(stage.overlayShown());
        stage.shell.runUntil(t0 + c.wait + 1.95);
        EXPECT_EQ(stage.shell.world.sceneName(), "CharacterChooser");
        stage.shell.runUntil(t0 + c.wait + 2.05);
        EXPECT_EQ(stage.shell.world.sceneName(), "Main");
    }
}

// With no voice to measure, the wait falls back to 1 s, and neither the glow nor the last level
// may rely on the controller: the level is kept on the flow itself. 3.1 s cover that wait and the
// two seconds after it.
TEST(OpenScene, WithoutTheAudioControllerTheChangeStillGoesOn)
{
    ChooserStage stage(false);
    stage.flow->openScene("Main");
    EXPECT_FLOAT_EQ(stage.flow->animTime(), 1);
    EXPECT_EQ(stage.flow->lastLevel, "CharacterChooser");
    EXPECT_FALSE(stage.childGlow->getBool("ravlo"));
    stage.shell.runUntil(stage.shell.world.time() + 3.1);
    EXPECT_EQ(stage.shell.world.sceneName(), "Main");
}

TEST(Chooser, FloorShadowsAreSoftEllipsesWithoutPointsOrRays)
{
    // Each figure's shadow as the chooser shows it: its picture drawn at its rectangle's size. Along
    // every ellipse of the rectangle the shade is the same (a ray or a sparkle would break it), it
    // fades from the middle outwards, and the corners beyond the ellipse stay clear.
    ShellWorld shell;
    // Loads the shipped scene file, so the test covers the real picture at its real rectangle
    // size.
    ASSERT_TRUE(
        loadSceneFile(shell.world, std::filesystem::path(RAVLO_SOURCE_DIR) / "scenes", "CharacterChooser"));
    for (const char* figure : {"Ch1", "Ch2"})
    {
        SCOPED_TRACE(figure);
        GameObject* shadow = shell.world.find(figure)->child(0);
        ASSERT_EQ(shadow->name(), "Shadow");
        const Vec2 size = shadow->getComponent<RectTransform>()->sizeDelta();
        const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
        const auto* image = shadow->getComponent<UiImage>();
        ASSERT_TRUE(image->sprite && image->sprite->isVector());
        std::string error;
        // The picture is stretched to the rectangle before it is drawn, so a circular shade
        // becomes the ellipse that is sampled below.
        const Image shown =
            rasterizer()->rasteriseSvg(svgStretchedTo(image->sprite->svgText(), w, h), w, h, error);
        ASSERT_FALSE(shown.empty()) << error;
        // Reads the alpha at a point given by angle and radius, where radius 1 is the ellipse
        // touching the rectangle's sides. At 1.4 and 45 degrees the factor is about 0.99, close to
        // the corner: a width of 200 gives x = 198. The clamp keeps the sample inside the picture.
        auto alphaAt = [&](float radius, float degrees)
        {
            const float a = degrees * 3.14159265f / 180;
            const int x = std::clamp(static_cast<int>(size.x * 0.5f * (1 + radius * std::cos(a))), 0, w - 1);
            const int y = std::clamp(static_cast<int>(size.y * 0.5f * (1 + radius * std::sin(a))), 0, h - 1);
            return static_cast<int>(shown.pixel(x, y)[3]);
        };
        // Starts above any alpha, so the first ring passes. From then on a ring's strongest value
        // must lie below the weakest value of the ring inside it.
        int inner = 256;
        for (float radius : {0.2f, 0.4f, 0.6f, 0.8f})
        {
            int low = 255, high = 0;
            // 36 samples around the ring. A spread of up to 12 allows for rounding and pixel
            // edges, while a ray would lift or lower some samples further.
            for (float degrees = 0; degrees < 360; degrees += 10)
            {
                low = std::min(low, alphaAt(radius, degrees));
                high = std::max(high, alphaAt(radius, degrees));
            }
            EXPECT_LE(high - low, 12) << "the shade varies around the ellipse at " << radius;
            EXPECT_LT(high, inner) << "the shade does not fade outwards at " << radius;
            inner = low;
        }
        EXPECT_GE(alphaAt(0, 0), 60) << "a shadow shows under the feet";
        for (float degrees : {45.0f, 135.0f, 225.0f, 315.0f})
            EXPECT_LE(alphaAt(1.4f, degrees), 2) << "a corner is shaded at " << degrees;
    }
}

// The checks before the step see what the press itself did: the button cannot be pressed again,
// its animator is off so that it cannot fight the effect, and both figures are coming in.
TEST(OpenScene, PlayBringsTheFiguresInAndSpinsTheButtonAway)
{
    ChooserStage stage;
    stage.play->transform().setPosition({0, -0.5f, 0});
    stage.flow->getCharacters();
    EXPECT_FALSE(stage.playButton->enabled());
    EXPECT_FALSE(stage.playAnimator->getBool("start"));
    EXPECT_TRUE(stage.playAnimator->getBool("idle"));
    EXPECT_FALSE(stage.playAnimator->enabled());
    EXPECT_EQ(stage.play->transform().localScale(), (Vec3{0.5f, 0.5f, 1}));
    EXPECT_EQ(stage.play->getComponent<RectTransform>()->pivot(), (Vec2{0, 1}));
    EXPECT_TRUE(stage.play->getComponent<ObjectAnimations>()->turn_smaller_changeAlpha);
    EXPECT_TRUE(stage.child->isPlaying("ch1"));
    EXPECT_TRUE(stage.mother->isPlaying("ch2"));
    EXPECT_EQ(stage.shell.played(AudioEvent::Kind::PlayOneShot), std::vector<std::string>{"sound14"});

    // The press moved the button for its new pivot. One frame of the spin effect takes that back,
    // so the button ends where it started.
    stage.shell.steps(1);
    EXPECT_NEAR(stage.play->transform().position().x, 0, 1e-5);
    EXPECT_NEAR(stage.play->transform().position().y, -0.5f, 1e-5);
}

// Moves by -4.485 in x and +4.485 in y, so (1, 2) becomes (-3.485, 6.485), and z is set to 0. The
// motion effect later undoes this, so the amounts in both classes must stay equal.
TEST(OpenScene, SetPivotShiftsUpLeftAndIgnoresNoRectangle)
{
    ShellWorld shell;
    OpenScene::SetPivot(nullptr, {0, 1});
    GameObject* object = shell.world.createObject("rect");
    auto* rect = object->addComponent<RectTransform>();
    object->transform().setPosition({1, 2, 3});
    OpenScene::SetPivot(rect, {0, 1});
    EXPECT_EQ(rect->pivot(), (Vec2{0, 1}));
    Vec3 p = object->transform().position();
    EXPECT_FLOAT_EQ(p.x, -3.485f);
    EXPECT_FLOAT_EQ(p.y, 6.485f);
    EXPECT_EQ(p.z, 0);
}

namespace
{
/// The main room as the scene flow sees it, with the mother chosen: both character objects with their
/// boxes, the eyes, the hint, the camera surface, the three roots and the overlay.
struct MainStage
{
    ShellWorld shell;
    OpenScene* flow = nullptr;
    GameObject* overlay = nullptr;
    // Counts how often "Main" was built, which tells a reload from a change made within the scene.
    int builds = 0;

    MainStage()
    {
        // The camera service and the stored player must be there before the scene is loaded, since
        // its components can read them as they start.
        shell.world.setService<CameraDevice>(std::make_unique<HeadlessCamera>(createSdlImageCodec()));
        prefs::set(shell.world, prefs::kPlayer, 1);
        shell.build = [this](World& w, const std::string& name)
        {
            if (name == "Main")
                build(w);
        };
        shell.world.loadSceneNow("Main");
        shell.steps(1);
    }

    void build(World& w)
    {
        ++builds;
        shell.addAudio();
        GameObject* camera = w.createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->addComponent<Camera>();
        camera->addComponent<Animator>()->controller = "main_camera";
        // Off centre on purpose, so that the flow's move back to x = 0 can be seen.
        camera->transform().setPosition({2, 0, -10});
        w.createObject("MainBG")->addComponent<TalkScript>();
        // A character that outlived the scene change is not built a second time. Otherwise there
        // would be two objects of the same name after a reload.
        for (const char* name : {"ravlo", "ravlo_mom"})
        {
            if (w.find(name))
                continue;
            GameObject* character = w.createObject(name);
            character->addComponent<BoxAnimLeft>();
            character->addComponent<BoxAnimRight>();
            // Starts switched off: swiping and pinching belong to the photo room, and the flow is
            // expected to enable them there.
            character->addComponent<SwipeAndPinch>()->setEnabled(false);
            character->addComponent<Animator>();
            character->setActive(std::string(name) == "ravlo_mom");
        }
        w.createObject("eyes")->addComponent<EyesLook>();
        w.createObject("CamPhoto")->addComponent<WebCamPhotoCamera>();
        GameObject* main = w.createObject("main");
        GameObject* room = w.createObject("roomPhoto");
        room->setActive(false);
        GameObject* controls = w.createObject("mainControllers");
        overlay = w.createObject("Load_Anim");
        overlay->addComponent<SpriteRenderer>()->setEnabled(false);
        w.createObject("Spinner", overlay)->setActive(false);
        flow = w.createObject("SceneFlow")->addComponent<OpenScene>();
        flow->main = main;
        flow->roomPhoto = room;
        flow->mainControllers = controls;
    }

    // Looked up by name each time instead of kept, because the flow can remove her; the result can
    // then be null.
    GameObject* mother() const { return shell.world.find("ravlo_mom"); }
    bool overlayShown() const
    {
        return overlay->getComponent<SpriteRenderer>()->enabled() && overlay->child(0)->activeSelf();
    }
};
} // namespace

TEST(OpenScene, ThePhotoRoomOpensInPlaceAfterTheCameraPermission)
{
    // `ready` is when the room is usable: 2 s with the permission already given, 3.5 s when it has
    // to be asked for first.
    struct Case
    {
        const char* what;
        bool granted;
        double ready;
    } cases[] = {{"permission granted before", true, 2.0}, {"permission asked", false, 3.5}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        MainStage stage;
        World& w = stage.shell.world;
        stage.shell.permissions().setGranted(c.granted);
        stage.shell.permissions().setMode(HeadlessPermissions::Mode::Grant);
        auto* hint = w.find("MainBG")->getComponent<TalkScript>();
        // Checked before the change, as a timer of zero afterwards would otherwise prove nothing.
        ASSERT_GT(hint->timer, 0);
        double t0 = w.time();
        // The checks that follow run without a step in between, so they cover what the call does
        // at once; the overlay hides the rest until the room is ready.
        stage.flow->openScene("RoomPhoto");

        GameObject* mother = stage.mother();
        ASSERT_NE(mother, nullptr);
        // Her dressing boxes, animation and the eyes' tracking go off and the gestures come on, so
        // nothing else moves her while she is being placed in the photo.
        EXPECT_FALSE(mother->getComponent<BoxAnimRight>()->enabled());
        EXPECT_FALSE(mother->getComponent<BoxAnimLeft>()->enabled());
        EXPECT_TRUE(mother->getComponent<SwipeAndPinch>()->enabled());
        EXPECT_FALSE(mother->getComponent<Animator>()->enabled());
        EXPECT_FALSE(w.find("eyes")->getComponent<EyesLook>()->enabled());
        EXPECT_EQ(mother->transform().localScale(), (Vec3{0.5f, 0.5f, 0.5f}));
        EXPECT_EQ(mother->transform().position(), (Vec3{0, 0, -1}));
        EXPECT_EQ(hint->timer, 0);
        EXPECT_EQ(w.find("main"), nullptr);
        EXPECT_EQ(w.find("mainControllers"), nullptr);
        EXPECT_NE(w.find("roomPhoto"), nullptr);
        EXPECT_EQ(w.find("Main Camera")->transform().position(), (Vec3{0, 0, -10}));
        EXPECT_FALSE(w.find("Main Camera")->getComponent<Animator>()->enabled());
        EXPECT_TRUE(stage.overlayShown());
        EXPECT_EQ(AudioController::find(w)->lastLevel, "Main");
        auto* camera = w.find("CamPhoto")->getComponent<WebCamPhotoCamera>();
        // The camera opens at once only with the permission in hand. Otherwise one request is made
        // and the camera follows later, but before the overlay goes.
        EXPECT_EQ(camera->webCamTexture != nullptr, c.granted);
        EXPECT_EQ(stage.shell.permissions().requests(), c.granted ? 0 : 1);

        stage.shell.runUntil(t0 + c.ready - 0.05);
        EXPECT_TRUE(stage.flow->isLoading);
        EXPECT_TRUE(stage.overlayShown());
        EXPECT_NE(camera->webCamTexture, nullptr);
        stage.shell.runUntil(t0 + c.ready + 0.05);
        EXPECT_FALSE(stage.flow->isLoading);
        EXPECT_FALSE(stage.overlayShown());
        EXPECT_EQ(w.sceneName(), "Main");
        // Still one build: the photo room opens inside "Main" without a reload.
        EXPECT_EQ(stage.builds, 1);
    }
}

// The refused change takes as long as the granted request, 3.5 s, and must still end its loading
// state; just the camera stays absent.
TEST(OpenScene, ARefusedPermissionStillOpensThePhotoRoomWithoutCamera)
{
    MainStage stage;
    stage.shell.permissions().setMode(HeadlessPermissions::Mode::Deny);
    double t0 = stage.shell.world.time();
    stage.flow->openScene("RoomPhoto");
    stage.shell.runUntil(t0 + 3.55);
    EXPECT_FALSE(stage.flow->isLoading);
    EXPECT_EQ(stage.shell.world.find("CamPhoto")->getComponent<WebCamPhotoCamera>()->webCamTexture, nullptr);
}

TEST(OpenScene, LeavingThePhotoRoomStopsTheCameraAndReloadsMainWithoutTheCharacter)
{
    MainStage stage;
    World& w = stage.shell.world;
    stage.shell.permissions().setGranted(true);
    stage.flow->openScene("RoomPhoto");
    stage.shell.runUntil(w.time() + 2.1);
    // Kept beyond the room's end, so that the test can ask afterwards whether the camera was
    // stopped.
    auto camera = w.find("CamPhoto")->getComponent<WebCamPhotoCamera>()->webCamTexture;
    ASSERT_NE(camera, nullptr);
    // Makes her outlive scene loads. The flow therefore has to remove her itself, or the rebuilt
    // room would keep the posed figure of the photo room.
    w.find("ravlo_mom")->dontDestroyOnLoad();

    double t0 = w.time();
    stage.flow->openScene("Main");
    EXPECT_FALSE(camera->isPlaying());
    EXPECT_EQ(w.find("ravlo_mom"), nullptr);
    EXPECT_TRUE(stage.overlayShown());
    // The reload comes two seconds after the call: one build at 1.95 s, two at 2.05 s.
    stage.shell.runUntil(t0 + 1.95);
    EXPECT_EQ(stage.builds, 1);
    stage.shell.runUntil(t0 + 2.05);
    EXPECT_EQ(stage.builds, 2);
    EXPECT_EQ(w.findAll("ravlo_mom").size(), 1u);
}

// A value other than zero in pullObject on either side blocks the change. The last case, with
// nothing held, shows that the block comes from the item and not from the set-up.
TEST(OpenScene, NoChangeWhileAnItemIsHeldOnEitherSide)
{
    struct Case
    {
        int right, left;
        bool changes;
    } cases[] = {{700, 0, false}, {0, 300, false}, {0, 0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.right) + "/" + std::to_string(c.left));
        MainStage stage;
        GameObject* mother = stage.mother();
        mother->getComponent<BoxAnimRight>()->pullObject = c.right;
        mother->getComponent<BoxAnimLeft>()->pullObject = c.left;
        stage.flow->checkPhotoBGClickOp("CharacterChooser");
        EXPECT_EQ(stage.flow->isLoading, c.changes);
    }
}

// The first call already takes the character away, so the second cannot find her. It must notice
// the running change and log nothing about it.
TEST(OpenScene, BackTappedAgainDuringTheChangeIsQuiet)
{
    MainStage stage;
    World& w = stage.shell.world;
    log::Capture capture;
    stage.flow->checkPhotoBGClickOp("CharacterChooser");
    ASSERT_TRUE(stage.flow->isLoading);
    ASSERT_EQ(w.find("ravlo_mom"), nullptr);
    stage.shell.runUntil(w.time() + 1);
    stage.flow->checkPhotoBGClickOp("CharacterChooser");
    EXPECT_EQ(capture.count("OpenScene"), 0);
}

// Here no change is running; the character is merely inactive. The call must neither start a
// change nor log a line.
TEST(OpenScene, BackDoesNothingWhileThePhotoPageHidesHer)
{
    MainStage stage;
    log::Capture capture;
    stage.mother()->setActive(false);
    stage.flow->checkPhotoBGClickOp("CharacterChooser");
    EXPECT_FALSE(stage.flow->isLoading);
    EXPECT_EQ(capture.count("OpenScene"), 0);
}

TEST(OpenScene, ScrollControlsKeepEachPanelsPosition)
{
    ShellWorld shell;
    World& w = shell.world;
    // Content of height 500 in a view of 100 leaves 400 to scroll, so a normalised position has a
    // meaning. The pivot at the top middle hangs the content from its upper edge.
    auto makeView = [&](const char* tag, float position)
    {
        GameObject* view = w.createObject(tag);
        view->setTag(tag);
        view->addComponent<RectTransform>()->setSizeDelta({100, 100});
        GameObject* content = w.createObject("Content", view);
        auto* rect = content->addComponent<RectTransform>();
        rect->setPivot({0.5f, 1});
        rect->setSizeDelta({100, 500});
        auto* scroll = view->addComponent<ScrollRect>();
        scroll->content = rect;
        scroll->setVerticalNormalizedPosition(position);
    };
    makeView("scrollL", 0.25f);
    makeView("scrollR", 0.75f);
    auto* flow = w.createObject("SceneFlow")->addComponent<OpenScene>();
    shell.steps(1);
    // Each control stores its own side's position: after the left one the right value must still
    // be 0, although that panel stands at 0.75.
    flow->scrollLeftControls();
    EXPECT_NEAR(flow->scrollLeft, 0.25f, 1e-4);
    EXPECT_EQ(flow->scrollRight, 0);
    flow->scrollRightControls();
    EXPECT_NEAR(flow->scrollRight, 0.75f, 1e-4);
}
