// Clip players, controllers and the clip file loader, driven through a world with the animation system.
#include "engine/animation/Animation.h"
#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/reflect/Json.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace engine;

namespace
{

// Length in seconds of one simulated frame. Every world.step() in these tests gets exactly this
// value, so elapsed time is a count of frames and doesn't depend on the wall clock.
constexpr float kFrame = 1.0f / 60.0f;

// Gives each test its own World with an AnimationSystem in it. Tests set up players by hand and
// then advance time through run() or single steps.
class AnimationTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Clip and controller names are looked up under the content root, so it has to be set
        // before a test loads one. Clearing the cache makes each test begin with nothing kept from
        // the tests before it.
        setContentRoot(RAVLO_SOURCE_DIR);
        clearAnimationCache();
        world.addSystem(std::make_unique<AnimationSystem>());
    }

    /// Steps whole frames covering `seconds`.
    void run(float seconds)
    {
        // Rounds to the nearest frame, because a float quotient that lands just under a whole
        // number would lose a frame if it were cut off. run(0.25f) is 15 steps, and run(1.0f - 2 *
        // kFrame) is 58.
        for (int frames = static_cast<int>(std::lround(seconds / kFrame)); frames > 0; --frames)
            world.step(kFrame);
    }

    /// An object with a clip player over the slide and hop fixtures, its "arm" and two more children.
    Animation* slider()
    {
        GameObject* object = world.createObject("slider");
        // The order of creation matters: "arm" becomes child 0 and "flag" child 1, and tests reach
        // them by these indices.
        world.createObject("arm", object);
        world.createObject("flag", object);
        auto* player = object->addComponent<Animation>();
        player->clips = {"test_slide", "test_hop"};
        // Nothing moves until a test calls play(), so time and speed can be set first. The states
        // can be asked for right away, before the first step.
        player->playAutomatically = false;
        return player;
    }

    // Local x of the player's object. test_slide moves it from 0 to 10 in its one second, so x is
    // ten times the clip time while the time lies inside the clip.
    float x(const Animation* player) const { return player->gameObject().transform().localPosition().x; }

    World world;
};

TEST_F(AnimationTest, BackwardsFromTheLengthReachesZeroAfterTheLengthAndStops)
{
    Animation* player = slider();
    AnimationState* state = player->state("test_slide");
    ASSERT_NE(state, nullptr);
    ASSERT_FLOAT_EQ(state->length(), 1.0f);
    // A negative speed needs a start time above zero to have anything to play, so the time is put
    // at the end. play() keeps that time, and the first step shows x just below 10.
    state->setSpeed(-1);
    state->setTime(state->length());
    player->play("test_slide");
    world.step(kFrame);
    EXPECT_NEAR(x(player), 10 - 10 * kFrame, 1e-3);
    // These 58 frames and the one before make 59, so the clip must still be playing. The next
    // single step is the sixtieth and brings the time to exactly zero, where playback ends with
    // the start pose applied.
    run(1.0f - 2 * kFrame);
    EXPECT_TRUE(player->isPlaying("test_slide"));
    world.step(kFrame);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(state->time(), 0.0f);
    EXPECT_FLOAT_EQ(x(player), 0.0f);
}

TEST_F(AnimationTest, TimeSetBeforePlayIsWhereTheClipStarts)
{
    Animation* player = slider();
    AnimationState* state = player->state("test_slide");
    // play() must not rewind a time that was set beforehand. The step advances first and poses
    // afterwards: the time becomes 0.5 + 1/60, and x is about 5.17 instead of 5.
    state->setTime(0.5f);
    player->play("test_slide");
    world.step(kFrame);
    EXPECT_NEAR(state->time(), 0.5f + kFrame, 1e-5);
    EXPECT_NEAR(x(player), 5 + 10 * kFrame, 1e-3);
    // Child "1" (flag) is switched off from half time on; "arm" turns with an eased curve.
    EXPECT_FALSE(player->gameObject().child(1)->activeSelf());
    EXPECT_GT(player->gameObject().child(0)->transform().localEulerAngles().z, 44.0f);
}

TEST_F(AnimationTest, FinishedClipHoldsItsLastPoseAndStartsOverWhenPlayedAgain)
{
    Animation* player = slider();
    AnimationState* state = player->state("test_slide");
    player->play("test_slide");
    // Ninety frames run half a second past the end of the one-second clip. The time must stop at
    // the length, 1.0, and not go on to 1.5.
    run(1.5f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(x(player), 10.0f);
    EXPECT_FLOAT_EQ(state->time(), 1.0f);

    // Moving the object by hand shows whether the finished clip still writes: x would jump back to
    // 10 if it did.
    player->gameObject().transform().setLocalPosition({3, 0, 0});
    run(0.2f);
    EXPECT_FLOAT_EQ(x(player), 3.0f) << "a finished clip writes nothing more";

    // Playing a finished clip again resets its time inside play() itself, before any step. This
    // differs from a time set by the caller, which play() keeps.
    player->play("test_slide");
    EXPECT_FLOAT_EQ(state->time(), 0.0f);
    run(0.5f);
    EXPECT_TRUE(player->isPlaying());
    // With the half second before, this passes the end again, so the clip is finished when the
    // speed is reversed. For a negative speed the restart point is the length, not zero.
    run(1.0f);

    state->setSpeed(-1);
    player->play("test_slide");
    EXPECT_FLOAT_EQ(state->time(), 1.0f) << "played backwards again, it starts from its end";
}

TEST_F(AnimationTest, TimeBeyondTheLengthHoldsTheEndPoseUntilBackInside)
{
    Animation* player = slider();
    AnimationState* state = player->state("test_slide");
    state->setSpeed(-1);
    // Starts 1.5 seconds beyond the end. After one second backwards the time is 1.5, still
    // outside, so x stays at 10. After another it is 0.5 and x is 5. The last half second reaches
    // zero and stops.
    state->setTime(2.5f);
    player->play("test_slide");
    run(1.0f);
    EXPECT_NEAR(state->time(), 1.5f, 1e-3);
    EXPECT_FLOAT_EQ(x(player), 10.0f);
    run(1.0f);
    // The wider tolerance matches the slide's speed: x changes by 10 per second, so a time error
    // of 0.001 already shows as 0.01 in position.
    EXPECT_NEAR(x(player), 5.0f, 1e-2);
    run(0.5f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(x(player), 0.0f);
}

TEST_F(AnimationTest, PlayingAClipStopsTheOthersAndStopRewindsTheNextPlay)
{
    Animation* player = slider();
    player->play("test_slide");
    run(0.25f);
    // Starting the hop ends the slide without a stop() call, so a player has one running clip
    // here. After 15 frames, half of the hop's 0.5 seconds, y is 0.5.
    player->play("test_hop");
    EXPECT_FALSE(player->isPlaying("test_slide"));
    EXPECT_TRUE(player->isPlaying("test_hop"));
    run(0.25f);
    EXPECT_NEAR(player->gameObject().transform().localPosition().y, 0.5f, 1e-3);
    // The hop is stopped at 0.25 seconds, so the zero checked after the next play() proves that
    // the old time wasn't resumed.
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    player->play("test_hop");
    EXPECT_FLOAT_EQ(player->state("test_hop")->time(), 0.0f);

    // The capture must exist before play() is called, or the message would be missed. An unknown
    // clip name is reported in the log, and its state is null, so callers have to check the
    // pointer.
    log::Capture capture;
    player->play("no_such_clip");
    EXPECT_TRUE(capture.contains("no clip 'no_such_clip'"));
    EXPECT_EQ(player->state("no_such_clip"), nullptr);
}

TEST_F(AnimationTest, DefaultClipPlaysOnStartAndShowsItsStartPoseInThatFrame)
{
    Animation* player = slider();
    // Both fields are set before the first step because that step starts the clip. It shows time
    // zero without advancing, and the second step moves the time on by one frame.
    player->playAutomatically = true;
    player->defaultClip = "test_hop";
    world.step(kFrame);
    EXPECT_TRUE(player->isPlaying("test_hop"));
    EXPECT_FLOAT_EQ(player->state("test_hop")->time(), 0.0f);
    world.step(kFrame);
    EXPECT_NEAR(player->state("test_hop")->time(), kFrame, 1e-6);
}

TEST_F(AnimationTest, DisabledPlayerDoesNotAdvance)
{
    Animation* player = slider();
    player->play("test_slide");
    // Disabling comes after play(), so the clip has been started but its time must stay at zero
    // through 30 frames.
    player->setEnabled(false);
    run(0.5f);
    EXPECT_FLOAT_EQ(player->state("test_slide")->time(), 0.0f);

    // This second player is never stepped, yet its dump must already list a state for both clips
    // with its length. Reading the fields therefore can't depend on the animation system having
    // run.
    Animation* idle = slider();
    idle->setEnabled(false);
    Value dumped = dumpFields(*idle);
    EXPECT_EQ(dumped["states"]["test_hop"]["length"], 0.5) << writeJson(dumped);
    EXPECT_EQ(dumped["states"]["test_slide"]["playing"], false);
    EXPECT_EQ(dumped["playing"], false);
}

TEST_F(AnimationTest, TracksWriteTheirProperties)
{
    GameObject* object = world.createObject("props");
    auto* renderer = object->addComponent<SpriteRenderer>();
    GameObject* ui = world.createObject("ui", object);
    auto* rect = ui->addComponent<RectTransform>();
    auto* image = ui->addComponent<UiImage>();
    // The player is left at its default settings, with no default clip named and no play() call.
    // The single step below has to start the one listed clip and write its values to this object,
    // its renderer and the "ui" child.
    auto* player = object->addComponent<Animation>();
    player->clips = {"test_props"};
    world.step(kFrame);
    EXPECT_EQ(object->transform().localPosition(), (Vec3{1, 2, 3}));
    EXPECT_EQ(object->transform().localScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(renderer->color, (Color{1, 0, 0, 0.25f}));
    EXPECT_EQ(renderer->spriteName(), "bg2");
    EXPECT_EQ(image->color, (Color{0, 1, 0, 0.5f}));
    EXPECT_EQ(rect->anchoredPosition(), (Vec2{30, 40}));
    EXPECT_FLOAT_EQ(ui->transform().localPosition().z, -1.0f);
}

// Each case must yield null and an error that starts with the file name and contains the place and
// reason. Callers can then log the text as it is.
TEST(AnimationClipFile, BadDataIsRejectedWithFileAndKey)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // The last two cases expect just the file name, since they fail as JSON before any key is
    // checked: 1e400 is beyond the range of a double, and the other text ends inside its object.
    const Case cases[] = {
        {R"({"length": 1, "tracks": [{"property": "size", "keys": [[0, 1]]}]})",
         "tracks[0].property: unknown property 'size'"},
        {R"({"length": 1, "tracks": [{"property": "localPosition", "keys": [[0, 1, 2]]}]})",
         "tracks[0].keys[0]: expected [time, 3 number(s)]"},
        {R"({"length": 1, "tracks": [{"property": "spriteAlpha", "keys": [[0.5, 1], [0.2, 0]]}]})",
         "tracks[0].keys[1]: keys must be in time order"},
        {R"({"length": -1, "tracks": []})", "length: a length cannot be negative"},
        {R"({"tracks": []})", "length: missing"},
        {R"({"length": 1, "wrap": "bounce", "tracks": []})", "wrap: expected once, loop or pingpong"},
        {R"({"length": 1, "tracks": [], "speed": 2})", "speed: unknown key"},
        {R"({"length": 1, "tracks": [{"property": "sprite", "keys": [[0, "../secret"]]}]})",
         "tracks[0].keys[0][1]: not a plain sprite resource name"},
        {R"({"length": 1e400, "tracks": []})", "test.json"},
        {"{\"length\": 1,", "test.json"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_EQ(parseAnimationClip(c.text, "test", "test.json", error), nullptr) << c.text;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
        // Searching backwards from position 0 can match nowhere but at the start, so this is a
        // "starts with" check.
        EXPECT_EQ(error.rfind("test.json", 0), 0u) << error;
    }

    // A hundred thousand open brackets would exhaust the stack of a recursive reader without a
    // depth limit. The error must name the nesting, which shows that the limit stopped it.
    std::string deep(100000, '[');
    std::string error;
    EXPECT_EQ(parseAnimationClip(deep, "deep", "deep.json", error), nullptr);
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
    // Three mebibytes of spaces. The expected wording shows that the text is refused for its size,
    // not for being blank.
    std::string huge(3 << 20, ' ');
    EXPECT_EQ(parseAnimationClip(huge, "huge", "huge.json", error), nullptr);
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}

TEST(AnimationClipFile, BrokenFileIsLoggedOnceAndSkipped)
{
    setContentRoot(RAVLO_SOURCE_DIR);
    clearAnimationCache();
    log::Capture capture;
    // Both loads return null, but the message may appear once. Otherwise something asking for a
    // broken clip again and again would flood the log.
    EXPECT_EQ(loadAnimationClip("test_bad"), nullptr);
    EXPECT_EQ(loadAnimationClip("test_bad"), nullptr);
    EXPECT_EQ(capture.count("test_bad.json: tracks[0].keys[1][1]: expected a number"), 1);
    // A name that climbs out of its folder with "../" gives null as well.
    EXPECT_EQ(loadAnimationClip("../test_bad"), nullptr);
}

TEST(AnimationClipFile, WrapModesAndEasing)
{
    std::string error;
    ClipRef clip = parseAnimationClip(
        R"({"length": 2, "wrap": "pingpong", "tracks": [
              {"property": "localPosition.x", "ease": "easeInOut", "keys": [[0, 0], [2, 2]]},
              {"property": "sprite", "keys": [[0, "a"], [1, "b"]]}]})",
        "pp", "pp.json", error);
    ASSERT_NE(clip, nullptr) << error;
    // With length 2, pingpong at time 3 is one second into the way back, so 2 - 1 = 1. A mode
    // passed in replaces the clip's own: looping gives 5 - 4 = 1, and playing once holds at 2.
    EXPECT_FLOAT_EQ(clip->localTime(3), 1);
    EXPECT_FLOAT_EQ(clip->localTime(5, WrapMode::Loop), 1);
    EXPECT_FLOAT_EQ(clip->localTime(5, WrapMode::Once), 2);
    // Tracks are numbered in file order. The easing is symmetric, so the middle still gives 1,
    // while a quarter of the way it lags behind the 0.5 of a straight line.
    EXPECT_FLOAT_EQ(clip->sample(0, 1).value[0], 1);
    EXPECT_LT(clip->sample(0, 0.5f).value[0], 0.5f);
    // Sprites aren't blended: a key's name holds right up to the next key, so 0.99 still gives
    // "a".
    EXPECT_EQ(clip->sample(1, 0.99f).sprite, "a");
    EXPECT_EQ(clip->sample(1, 1.5f).sprite, "b");
}

// Reuses the world, the content root and run() for objects driven by a controller file.
class AnimatorTest : public AnimationTest
{
  protected:
    Animator* controlled(const char* controller = "test_controller")
    {
        GameObject* object = world.createObject("controlled");
        auto* animator = object->addComponent<Animator>();
        animator->controller = controller;
        // Called by hand so that the controller is loaded and its parameters exist before the
        // first step. The controller name must be set before this, and tests can then use
        // setBool() at once.
        animator->awake();
        return animator;
    }
    // This hides the base class's x() for clip players, so tests of this fixture can pass an
    // Animator but not an Animation.
    float x(const Animator* animator) const { return animator->gameObject().transform().localPosition().x; }
};

TEST_F(AnimatorTest, BoolParameterTakesATransitionInTheSameFrame)
{
    Animator* animator = controlled();
    world.step(kFrame);
    EXPECT_EQ(animator->currentState(), "Rest");
    animator->setBool("open", true);
    world.step(kFrame);
    EXPECT_EQ(animator->currentState(), "Open");
    EXPECT_FLOAT_EQ(x(animator), 5.0f);
    EXPECT_TRUE(animator->getBool("open"));

    animator->setBool("open", false);
    // Closing is a crossfade, unlike opening, which showed its full pose after one step. After 15
    // frames x is about halfway from 5 to 0; after 33 the fade is over.
    run(0.25f);
    EXPECT_TRUE(animator->inTransition());
    EXPECT_NEAR(x(animator), 2.5f, 0.25f);
    run(0.3f);
    EXPECT_FALSE(animator->inTransition());
    EXPECT_FLOAT_EQ(x(animator), 0.0f);
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatUsesIt)
{
    Animator* animator = controlled();
    animator->setTrigger("poke");
    // A trigger reads as true until a transition takes it. If it stayed set after that, the
    // animator would enter "Poked" again on returning to "Rest", which the check after 0.6 seconds
    // would catch.
    EXPECT_TRUE(animator->getBool("poke"));
    world.step(kFrame);
    EXPECT_EQ(animator->currentState(), "Poked");
    EXPECT_FALSE(animator->getBool("poke"));
    run(0.6f);
    EXPECT_EQ(animator->currentState(), "Rest") << "leaves at its exit time, without re-entering";

    animator->setTrigger("poke");
    // A trigger withdrawn before the next step leaves no trace, because parameters are evaluated
    // during the step.
    animator->resetTrigger("poke");
    world.step(kFrame);
    EXPECT_EQ(animator->currentState(), "Rest");
}

TEST_F(AnimatorTest, RootMotionLeavesTheOwnPositionToCode)
{
    Animator* animator = controlled();
    animator->setBool("open", true);
    world.step(kFrame);
    // The "Open" state puts x at 5, but with root motion on, the object's own position is left
    // alone and the value set below stays. Switching it off lets the next step write 5 again.
    animator->applyRootMotion = true;
    animator->gameObject().transform().setPosition({0, 0, -10});
    run(0.2f);
    EXPECT_FLOAT_EQ(x(animator), 0.0f);
    animator->applyRootMotion = false;
    world.step(kFrame);
    EXPECT_FLOAT_EQ(x(animator), 5.0f);
}

TEST_F(AnimatorTest, DisabledControllerEvaluatesNothingAndUnknownNamesAreLoggedOnce)
{
    Animator* animator = controlled();
    animator->setEnabled(false);
    // Setting a parameter on a disabled animator changes no state. "Rest" was already entered in
    // awake(), so it's reported although no enabled step ever ran.
    animator->setBool("open", true);
    animator->gameObject().transform().setLocalPosition({7, 0, 0});
    run(0.2f);
    EXPECT_EQ(animator->currentState(), "Rest");
    EXPECT_FLOAT_EQ(x(animator), 7.0f);

    log::Capture capture;
    // Two sets and one get use the unknown name, and together they may log one message. The get
    // answers false, and hasParameter() is the way to ask beforehand.
    animator->setBool("shut", true);
    animator->setBool("shut", false);
    EXPECT_FALSE(animator->getBool("shut"));
    EXPECT_FALSE(animator->hasParameter("shut"));
    EXPECT_TRUE(animator->hasParameter("poke"));
    EXPECT_EQ(capture.count("no parameter 'shut'"), 1);
}

TEST_F(AnimatorTest, BadControllerFileNamesTheKey)
{
    std::string error;
    EXPECT_EQ(
        parseAnimatorController(R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "B"}]})",
                                "c", "c.json", error),
        nullptr);
    EXPECT_EQ(error, "c.json: transitions[0].to: no state 'B'");
    EXPECT_EQ(
        parseAnimatorController(
            R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "conditions": ["x"]}]})",
            "c", "c.json", error),
        nullptr);
    EXPECT_EQ(error, "c.json: transitions[0].conditions[0]: no parameter 'x'");

    log::Capture capture;
    // The capture is already running because the controller is loaded inside controlled(). An
    // animator without a controller must survive a step and report an empty state name.
    Animator* animator = controlled("no_such_controller");
    world.step(kFrame);
    EXPECT_TRUE(capture.contains("no_such_controller"));
    EXPECT_EQ(animator->currentState(), "");
}

/// The wardrobe camera: the boxes' parameter rows replayed through the camera controller.
TEST_F(AnimatorTest, CameraMovesFollowTheBoxParameters)
{
    GameObject* camera = world.createObject("Main Camera");
    // The depth of -10 is checked after each move below: the camera may slide sideways, but its z
    // must be kept.
    camera->transform().setPosition({0, 0, -10});
    auto* animator = camera->addComponent<Animator>();
    animator->controller = "main_camera";
    animator->awake();
    using Row = std::vector<std::pair<const char*, bool>>;
    // Sets just the parameters named in the row. The others keep their values from earlier rows,
    // so the result of a step depends on those before it.
    auto apply = [&](const Row& row)
    {
        for (const auto& [name, value] : row)
            animator->setBool(name, value);
    };
    const Row leftOpen = {{"cameraMoveLZero", false},
                          {"cameraMoveRZero", false},
                          {"cameraMoveLClose", false},
                          {"cameraMoveLOpen", true}};
    // All six parameters are set, both Zero flags to true and the rest to false.
    // rightOpenOtherOnView holds the same values in another order.
    const Row leftOpenOtherOnView = {{"cameraMoveRZero", true},   {"cameraMoveLZero", true},
                                     {"cameraMoveLClose", false}, {"cameraMoveLOpen", false},
                                     {"cameraMoveRClose", false}, {"cameraMoveROpen", false}};
    // Despite its name it sets the right side's parameters, with the same values as rightOpen, so
    // the camera goes to 2. In the same way rightCloseBothZero equals leftOpen and leads to -2.
    const Row leftCloseBothZero = {{"cameraMoveLZero", false},
                                   {"cameraMoveRZero", false},
                                   {"cameraMoveRClose", false},
                                   {"cameraMoveROpen", true}};
    const Row leftClose = {{"cameraMoveLZero", false},
                           {"cameraMoveRZero", false},
                           {"cameraMoveLClose", true},
                           {"cameraMoveLOpen", false}};
    const Row rightOpen = {{"cameraMoveLZero", false},
                           {"cameraMoveRZero", false},
                           {"cameraMoveROpen", true},
                           {"cameraMoveRClose", false}};
    const Row rightOpenOtherOnView = {{"cameraMoveLZero", true},   {"cameraMoveRZero", true},
                                      {"cameraMoveRClose", false}, {"cameraMoveROpen", false},
                                      {"cameraMoveLClose", false}, {"cameraMoveLOpen", false}};
    const Row rightCloseBothZero = {{"cameraMoveLZero", false},
                                    {"cameraMoveRZero", false},
                                    {"cameraMoveLOpen", true},
                                    {"cameraMoveLClose", false}};
    const Row rightClose = {{"cameraMoveLZero", false},
                            {"cameraMoveRZero", false},
                            {"cameraMoveROpen", false},
                            {"cameraMoveRClose", true}};

    struct Step
    {
        const char* what;
        // Rows applied one after another with no frame between them. With leftClose and rightOpen
        // together, the camera must get from -2 to 2 though the animator never sees the state in
        // between.
        std::vector<const Row*> rows;
        float x;
    };
    const Step steps[] = {
        {"left opens", {&leftOpen}, -2},
        {"left closes", {&leftClose}, 0},
        {"right opens", {&rightOpen}, 2},
        {"right closes", {&rightClose}, 0},
        {"left opens again", {&leftOpen}, -2},
        {"right pressed: left closes, right opens, same frame", {&leftClose, &rightOpen}, 2},
        {"left pressed while right open and busy: both Zero", {&leftOpenOtherOnView}, 0},
        {"then left closes: right side again", {&leftCloseBothZero}, 2},
        {"right closes", {&rightClose}, 0},
        {"left opens", {&leftOpen}, -2},
        {"right opens while left still shows: both Zero", {&rightOpenOtherOnView}, 0},
        {"then right closes: left side again", {&rightCloseBothZero}, -2},
    };
    for (const Step& step : steps)
    {
        for (const Row* row : step.rows)
            apply(*row);
        // 72 frames are enough for the longest move in the table to finish, so the position can be
        // compared almost exactly.
        run(1.2f);
        EXPECT_NEAR(camera->transform().position().x, step.x, 1e-4) << step.what;
        EXPECT_FLOAT_EQ(camera->transform().position().z, -10.0f) << step.what;
    }

    // The table ends with the camera at -2. A quarter of a second into closing it must be strictly
    // between -2 and 0, which proves that it glides and doesn't jump.
    apply(leftClose);
    run(0.25f);
    float midway = camera->transform().position().x;
    EXPECT_GT(midway, -2.0f);
    EXPECT_LT(midway, 0.0f);
}

TEST_F(AnimatorTest, SettleGoesAtOnceWhereTheParametersLead)
{
    // The wardrobe camera half-way to the left box: settling ends the crossfade there; with the close
    // parameter set instead it goes on through the way back, in the same call.
    for (bool closed : {false, true})
    {
        SCOPED_TRACE(closed ? "closed on the way" : "still opening");
        GameObject* camera = world.createObject("Main Camera");
        auto* animator = camera->addComponent<Animator>();
        animator->controller = "main_camera";
        animator->awake();
        animator->setBool("cameraMoveLOpen", true);
        run(0.2f);
        ASSERT_TRUE(animator->inTransition());
        // In the first pass the open parameter stays set, so settling ends at "Left" with x at -2.
        // In the second it is cleared and close is set, so settling must go on to "Centre" at 0.
        animator->setBool("cameraMoveLOpen", !closed);
        animator->setBool("cameraMoveLClose", closed);
        animator->settle();
        EXPECT_FALSE(animator->inTransition());
        EXPECT_EQ(animator->currentState(), closed ? "Centre" : "Left");
        EXPECT_FLOAT_EQ(x(animator), closed ? 0.0f : -2.0f);
        // No frame runs between settle() and the checks above, so the pose was written by the call
        // itself. This step shows that normal evaluation doesn't move it afterwards.
        world.step(kFrame);
        EXPECT_FLOAT_EQ(x(animator), closed ? 0.0f : -2.0f) << "the next frame keeps the settled pose";
        // Removes this pass's camera and runs a frame, so that the second pass starts with an
        // animator in its first state.
        world.destroy(camera);
        world.step(kFrame);
    }
}

} // namespace
