// Character life: the eyes and head following a dragged garment, the idle life's blinks and glances, the
// idle hint's timing, swipe and pinch in the photo room and the child's voice with its mouth, on small
// worlds built in code.
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/EyesLook.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/IdleLife.h"
#include "Scripts/RavloSounds.h"
#include "Scripts/SwipeAndPinch.h"
#include "Scripts/TalkScript.h"
#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/HeadlessAudio.h"
#include "engine/headless/MemoryPreferenceStore.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

using namespace engine;

namespace
{

// Sixty of these steps make one second, so the frame counts below read as sixtieths of a second:
// steps(20) is a third of a second, steps(120) is two.
constexpr float kFrame = 1.0f / 60.0f;
/// The default screen (1280 × 720) with an orthographic half-height of 5: 72 pixels per world unit.
constexpr float kPixelsPerUnit = 72;

/// Screen point of a world point for the fixture camera at (0, 0, -10).
Vec2 screenOf(float x, float y)
{
    // The centre of the screen, (640, 360), is the world origin, and y grows upward in both. World
    // (6, 0) lands on pixel (1072, 360) and (0.5, 0.5) on (676, 396).
    return {640 + x * kPixelsPerUnit, 360 + y * kPixelsPerUnit};
}

// Base of the fixtures below: a world with headless audio, preferences kept in memory, the
// animation system and a tagged main camera. Derived fixtures call its SetUp first, so services
// and camera are in place before the components under test get their first frame.
class LifeWorld : public ::testing::Test
{
  protected:
    World world;

    void SetUp() override
    {
        setContentRoot(RAVLO_SOURCE_DIR);
        // Log echo is a global switch, not part of the world, so TearDown has to turn it back on
        // or later tests in the same program would run with it off.
        log::setEcho(false);
        world.setService<AudioDevice>(createHeadlessAudio());
        world.setService<PreferenceStore>(std::make_unique<MemoryPreferenceStore>());
        world.addSystem(std::make_unique<AnimationSystem>());
        GameObject* eye = world.createObject("Main Camera");
        eye->setTag("MainCamera");
        eye->transform().setPosition({0, 0, -10});
        eye->addComponent<Camera>();
    }
    void TearDown() override { log::setEcho(true); }

    // Advances by whole frames. Start steps run and pushed input takes effect inside a step, so a
    // test needs at least one between changing something and checking the outcome.
    void steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            world.step(kFrame);
    }
    // Takes an absolute scene time, not a duration, and returns at once when that time has passed.
    // The small margin treats a clock that falls short by a rounding error as having arrived;
    // without it such a clock would cost one more frame.
    void runUntil(double sceneTime)
    {
        while (world.sceneTime() + 1e-9 < sceneTime)
            world.step(kFrame);
    }
    // Queues the event; the phase it causes shows in the next step. A test that wants a touch to
    // begin in one frame and move in another has to step between the two calls.
    void touch(PointerInput::Kind kind, Vec2 at, int finger = 0) { world.input().push({kind, finger, at}); }
    /// A character object whose two boxes never start (the object is inactive), so tests set their
    /// fields directly.
    GameObject* inertCharacter(const char* name)
    {
        GameObject* character = world.createObject(name);
        // Has to come before the boxes are added: an object that is already inactive gives them no
        // start step, so nothing but the tests writes their fields.
        character->setActive(false);
        character->addComponent<BoxAnimLeft>();
        character->addComponent<BoxAnimRight>();
        return character;
    }
};

// ---------------------------------------------------------------------------------------------------
// Eyes and head

class EyesTest : public LifeWorld
{
  protected:
    // Carries both box animations. The eyes read the headPos flags there and clear them after the
    // one-time snap.
    GameObject* boxes = nullptr;
    GameObject* head = nullptr;
    GameObject* hair = nullptr;
    GameObject* reference = nullptr;
    EyesLook* eyes = nullptr;

    void SetUp() override
    {
        LifeWorld::SetUp();
        boxes = inertCharacter("ravlo");
        head = world.createObject("head");
        // Head and back hair rest at 180 degrees. Tilts of a few degrees then stay near 180 when
        // read back, far from the jump between 0 and 360 where -3 would read as 357.
        head->transform().setEulerAngles({0, 0, 180});
        hair = world.createObject("hairBack");
        hair->transform().setEulerAngles({0, 0, 180});
        reference = world.createObject("gaze");
        reference->transform().setPosition({0, 1, 0});
        GameObject* pupils = world.createObject("eyes");
        // Same place as the gaze reference, so the pupils' offset from rest is simply their
        // position minus (0, 1, 0).
        pupils->transform().setPosition({0, 1, 0});
        eyes = pupils->addComponent<EyesLook>();
        eyes->head = head;
        eyes->hairBack = hair;
        eyes->reference = reference;
        eyes->animLeft = boxes->getComponent<BoxAnimLeft>();
        eyes->animRight = boxes->getComponent<BoxAnimRight>();
        // The start step runs with the pupils at rest and no finger down. Following is switched on
        // afterwards, as a drag would do it.
        steps(1);
        eyes->moveEyes = true;
    }
    Vec3 pupils() const { return eyes->transform().position(); }
    float headZ() const { return head->transform().eulerAngles().z; }
    float hairZ() const { return hair->transform().eulerAngles().z; }
    void setHeadZ(float z) { head->transform().setEulerAngles({0, 0, z}); }
};

TEST_F(EyesTest, StartsAtRestWithTheDefaults)
{
    // Belongs to no object or world and never starts, so the values checked are the plain field
    // defaults.
    EyesLook fresh;
    EXPECT_FLOAT_EQ(fresh.factor, 0.25f);
    EXPECT_FLOAT_EQ(fresh.limitX, 0.08f);
    EXPECT_FLOAT_EQ(fresh.limitY, 0.08f);
    EXPECT_FALSE(fresh.moveEyes);
    EXPECT_FALSE(fresh.firstTime);
}

TEST_F(EyesTest, PupilOffsetIsTheGazeClampedPerAxisLimit)
{
    struct Case
    {
        float factor, limitX, limitY;
        float fingerX, fingerY;
    };
    // Reference at (0, 1, 0): the gaze vector is factor × (x, y − 1, −2).
    const Case cases[] = {
        {0.25f, 0.08f, 0.08f, 3, 2},    // defaults: |v| ≥ 0.5, always scaled down
        {0.25f, 0.08f, 0.08f, -4, -3},  // left and below
        {0.25f, 0.2f, 0.02f, 3, 2},     // the two limits apply to the same vector separately
        {0.01f, 0.08f, 0.08f, 1, 1.5f}, // a short vector stays as it is
    };
    // A new finger number for each case keeps its touch separate from the one that has just ended.
    int finger = 0;
    for (const Case& c : cases)
    {
        eyes->factor = c.factor;
        eyes->limitX = c.limitX;
        eyes->limitY = c.limitY;
        touch(PointerInput::Kind::Down, screenOf(c.fingerX, c.fingerY), finger);
        steps(1);
        Vec3 v = Vec3{c.fingerX, c.fingerY - 1, -2} * c.factor;
        // The length includes the depth part, so depth takes a share of the limit too. First case:
        // v = (0.75, 0.25, -0.5) has length 0.935, and limit 0.08 scales it by 0.0855, which gives
        // x 0.064 and y 0.021. In the third case limit 0.2 gives x 0.160 while limit 0.02 gives y
        // 0.005. The short vector of the last case has length 0.023 and passes unscaled. A zero
        // vector would take the first branch, so nothing is divided by zero.
        auto limited = [&](float limit) { return v.length() <= limit ? v : v * (limit / v.length()); };
        EXPECT_NEAR(pupils().x, limited(c.limitX).x, 1e-4) << c.fingerX << "," << c.fingerY;
        EXPECT_NEAR(pupils().y, 1 + limited(c.limitY).y, 1e-4) << c.fingerX << "," << c.fingerY;
        EXPECT_NEAR(pupils().z, -2, 1e-5) << "following pupils sit 2 below their rest depth";
        touch(PointerInput::Kind::Up, screenOf(c.fingerX, c.fingerY), finger);
        // The first frame shows the touch as ended, the second has no touch left, so the next case
        // begins with an empty touch list.
        steps(2);
        ++finger;
    }
}

TEST_F(EyesTest, TiltLimitsFromTheFingersSideAndDirection)
{
    // Marks the one-time snap as spent, so the sideways turn and its limits are what moves the
    // head in these cases.
    eyes->firstTime = true;
    struct Case
    {
        float fingerX;  // world x of the finger after the move
        float pixelsDx; // sideways move in screen pixels (turn g = dx / 100)
        float headBefore;
        float expected;
    };
    // The head first turns by g, then is clamped to a range picked by side and direction. Right of
    // the origin it is [180, T] when moving right and [T, 183] when moving left; left of the
    // origin it is [177, T] when moving right and [T, 180] when moving left. The T values used
    // here fit 180 + x / 3: x = 6 gives 182, -6 gives 178 and 1.5 gives 180.5. In the last row
    // 180.2 + 0.5 = 180.7 is brought down to 180.5.
    const Case cases[] = {
        {6, 50, 180.5f, 181},       // right of origin, T = 182, moving right: 181 is within [180, 182]
        {6, 50, 183.5f, 182},       // 184 is brought down to T
        {6, -50, 181.5f, 182},      // moving left: 181 is lifted to T
        {6, -50, 183.9f, 183},      // and clamped to 183 at the top
        {-6, 50, 177.5f, 178},      // left of origin, T = 178, moving right: clamp to [177, 178]
        {-6, 50, 176.0f, 177},      // 176.5 is lifted to 177
        {-6, -50, 180.5f, 180},     // moving left: clamp to [178, 180]
        {-6, -50, 178.2f, 178},     // 177.7 is lifted to T
        {1.5f, 50, 180.2f, 180.5f}, // T = 180.5 near the origin
    };
    int finger = 0;
    for (const Case& c : cases)
    {
        Vec2 end = screenOf(c.fingerX, 0);
        // Worked back from the end point, because the case's x is where the finger is in the frame
        // of the move. For x = 6 and dx = 50 the finger goes from pixel 1022 to 1072.
        Vec2 begin{end.x - c.pixelsDx, end.y};
        touch(PointerInput::Kind::Down, begin, finger);
        steps(1);
        // Set after the frame in which the finger came down, so the move frame alone acts on the
        // prepared angle.
        setHeadZ(c.headBefore);
        hair->transform().setEulerAngles({0, 0, 180});
        touch(PointerInput::Kind::Move, end, finger);
        steps(1);
        EXPECT_NEAR(headZ(), c.expected, 1e-3)
            << "finger x " << c.fingerX << ", dx " << c.pixelsDx << ", head " << c.headBefore;
        // A move of 50 pixels right takes the hair from 180 to 179.5, the same move left takes it
        // to 180.5. Both stay above the hair's lower limit of 177, so the clamp does not blur the
        // result.
        EXPECT_NEAR(hairZ(), 180 - c.pixelsDx / 100, 1e-3) << "the back hair swings the other way";
        touch(PointerInput::Kind::Up, end, finger);
        steps(1);
        ++finger;
    }
}

TEST_F(EyesTest, VerticalMotionNeitherTurnsNorClampsTheHeadButReclampsTheHair)
{
    touch(PointerInput::Kind::Down, screenOf(6, 0));
    steps(1);
    // 185 lies outside the head ranges used for sideways moves, which end at 183, so any clamp
    // would show. The move that follows goes 72 pixels straight up and has no sideways part.
    setHeadZ(185);
    hair->transform().setEulerAngles({0, 0, 175});
    touch(PointerInput::Kind::Move, screenOf(6, 1));
    steps(1);
    EXPECT_NEAR(headZ(), 185, 1e-3);
    // The hair's clamp runs even when the turn is zero: 175 is lifted to the lower limit of 177.
    EXPECT_NEAR(hairZ(), 177, 1e-3);
}

TEST_F(EyesTest, OneTimeSnapTowardTheFingersSide)
{
    struct Case
    {
        float fingerX;
        bool headPos;
        float expected;
    };
    // The snap goes to 177 for a finger on the left and to 183 on the right. At exactly x = 0 the
    // head keeps its angle, as it does when neither box has raised headPos.
    const Case cases[] = {{-3, true, 177}, {3, true, 183}, {0, true, 180}, {3, false, 180}};
    for (const Case& c : cases)
    {
        // Arms the snap again, since the previous case has used it up.
        eyes->firstTime = false;
        setHeadZ(180);
        boxes->getComponent<BoxAnimLeft>()->headPos = c.headPos;
        boxes->getComponent<BoxAnimRight>()->headPos = false;
        touch(PointerInput::Kind::Down, screenOf(c.fingerX, 0));
        // The touch has to be seen as stationary, which takes a frame after the one where it
        // begins.
        steps(2); // began, then stationary
        // The chance is spent in all four cases, even where the head did not turn because x was 0
        // or headPos was false.
        EXPECT_TRUE(eyes->firstTime);
        EXPECT_NEAR(headZ(), c.expected, 1e-3) << "finger x " << c.fingerX << ", headPos " << c.headPos;
        EXPECT_FALSE(boxes->getComponent<BoxAnimLeft>()->headPos);
        EXPECT_FALSE(boxes->getComponent<BoxAnimRight>()->headPos);
        touch(PointerInput::Kind::Up, screenOf(c.fingerX, 0));
        steps(1);
    }

    // Spent: a later stationary touch during a new drag leaves the head and the flags alone.
    setHeadZ(180);
    // Uses the right box's flag, which the loop kept false. That it stays true shows that a spent
    // snap neither turns the head nor consumes the request.
    boxes->getComponent<BoxAnimRight>()->headPos = true;
    touch(PointerInput::Kind::Down, screenOf(4, 0));
    steps(3);
    EXPECT_NEAR(headZ(), 180, 1e-3);
    EXPECT_TRUE(boxes->getComponent<BoxAnimRight>()->headPos);
}

TEST_F(EyesTest, RestEasesBackWhenTheFollowStopsAndATouchWithoutDragIsNoTouch)
{
    touch(PointerInput::Kind::Down, screenOf(5, 3));
    steps(1);
    setHeadZ(182);
    hair->transform().setEulerAngles({0, 0, 178});
    ASSERT_NEAR(pupils().z, -2, 1e-5);

    // The rest branch has to win although a finger still touches the screen: without moveEyes a
    // touch does not count.
    eyes->moveEyes = false; // the finger is still down
    steps(1);
    // Share of the remaining way covered in one frame, here a sixth. The pupils' depth goes from
    // -2 to -1.667 and the head from 182 to 181.667.
    float t = kFrame * 10;
    EXPECT_NEAR(pupils().z, -2 + 2 * t, 1e-4);
    float headNow = 182 + (180 - 182) * t;
    EXPECT_NEAR(headZ(), headNow, 1e-3);
    // The hair's old angle of 178 plays no part. It starts from the head's new 181.667 and eases a
    // sixth of the way to 180, which gives 181.389.
    EXPECT_NEAR(hairZ(), headNow + (180 - headNow) * t, 1e-3) << "the hair takes the head's new angle";

    // Five sixths of the distance remain after each frame, so after two seconds far less than the
    // tolerances is left.
    steps(120);
    EXPECT_NEAR(pupils().x, 0, 1e-4);
    EXPECT_NEAR(pupils().y, 1, 1e-4);
    EXPECT_NEAR(pupils().z, 0, 1e-4);
    EXPECT_NEAR(headZ(), 180, 1e-3);
    EXPECT_NEAR(hairZ(), 180, 1e-3);
}

TEST_F(EyesTest, OnlyTheFirstOfTwoFingersSteers)
{
    touch(PointerInput::Kind::Down, screenOf(5, 1), 0);
    touch(PointerInput::Kind::Down, screenOf(-5, 1), 1);
    steps(1);
    // The first finger gives the gaze (1.25, 0, -0.5), scaled to x = 0.074. The second one alone
    // would give the same value with a minus sign, so the sign tells which finger was used.
    EXPECT_GT(pupils().x, 0.07f);
}

// ---------------------------------------------------------------------------------------------------
// Idle life

/// The child's head, lids and pupils as the rig has them, with the real blink and glance controllers.
class IdleLifeTest : public LifeWorld
{
  protected:
    GameObject* lids = nullptr;
    GameObject* pupils = nullptr;
    Animator* glancer = nullptr;
    IdleLife* life = nullptr;
    // Local position under the root, where the pupils' offset is measured.
    const Vec3 rest{0, 1.66f, 0};

    void SetUp() override
    {
        LifeWorld::SetUp();
        // Fixes the random waits, so blinks and glances come at the same moments in each run. It
        // has to precede the first step, in which the idle life starts.
        world.random().seed(5);
        GameObject* root = world.createObject("ravlo");
        GameObject* head = world.createObject("head", root);
        head->transform().setLocalEulerAngles({0, 0, 180});
        head->addComponent<Animator>()->controller = "blink";
        lids = world.createObject("lids", head);
        lids->setActive(false);
        // Hangs under the root and not under the head, so a tilt of the head does not shift the
        // pupils.
        pupils = world.createObject("eyes", root);
        pupils->transform().setLocalPosition(rest);
        glancer = pupils->addComponent<Animator>();
        glancer->controller = "glance_ravlo";
        // Its moveEyes stays false in these tests, so it eases the pupils back to rest and does
        // not follow the finger.
        EyesLook* follow = pupils->addComponent<EyesLook>();
        follow->head = head;
        life = root->addComponent<IdleLife>();
        life->blinker = head->getComponent<Animator>();
        life->glancer = glancer;
        life->eyes = follow;
        life->lids = lids;
        steps(1);
    }
    // Compares local positions, so the result is the pupils' own displacement from where the rig
    // put them.
    float offRest() const { return (pupils->transform().localPosition() - rest).length(); }
    /// Steps until the pupils' controller plays a glance; false after `seconds`.
    bool untilGlancing(float seconds)
    {
        // Steps before it looks, so at least one frame passes. A false result means that the full
        // time has gone by, which the tests use to show that no glance came.
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
        {
            steps(1);
            if (glancer->currentState() != "Ahead")
                return true;
        }
        return false;
    }
};

TEST_F(IdleLifeTest, BlinksEveryTwoToSixSecondsForAMoment)
{
    std::vector<double> shut;
    int shownFrames = 0;
    bool wasShut = false;
    // One minute of frames. A blink is counted where the eyes go from open to shut; shownFrames
    // adds up how long they were shut in total.
    for (int i = 0; i < 60 * 60; ++i)
    {
        steps(1);
        bool isShut = life->eyesShut();
        if (isShut && !wasShut)
            shut.push_back(world.time());
        shownFrames += isShut;
        wasShut = isShut;
    }
    // Gaps of up to six seconds leave room for about ten blinks in the minute. Stopping here also
    // keeps the index and the division below from meeting an empty list.
    ASSERT_GE(shut.size(), 10u);
    EXPECT_EQ(life->blinks(), static_cast<int>(shut.size()));
    EXPECT_GE(shut[0], 2.0);
    for (size_t i = 1; i < shut.size(); ++i)
    {
        // Waits end on whole frames, so a gap may differ from the drawn time by a frame or so; the
        // bounds allow for that.
        EXPECT_GE(shut[i] - shut[i - 1], 2.0 - kFrame) << i;
        EXPECT_LE(shut[i] - shut[i - 1], 6.0 + 2 * kFrame) << i;
    }
    // A blink lasts 0.14 s, which is 8.4 frames. The average over the minute may lie between 6.9
    // and 9.9 frames.
    EXPECT_NEAR(static_cast<double>(shownFrames) / static_cast<double>(shut.size()), 0.14 * 60, 1.5);
}

TEST_F(IdleLifeTest, GlancesWhileNoFingerIsDownAndStopsTheMomentOneComes)
{
    ASSERT_TRUE(untilGlancing(9.5f));
    EXPECT_NE(life->glance(), IdleLife::Ahead);
    // The state changes before the pupils have moved far; a third of a second lets the glance
    // carry them visibly aside.
    steps(20);
    EXPECT_GT(offRest(), 0.04f);

    touch(PointerInput::Kind::Down, {100, 100});
    steps(1);
    EXPECT_EQ(life->glance(), IdleLife::Ahead);
    EXPECT_EQ(glancer->currentState(), "Ahead");
    // In one second the follow's easing shrinks the offset to a tiny fraction, provided the glance
    // controller has stopped writing a position of its own.
    steps(60);
    EXPECT_LT(offRest(), 0.001f) << "the eyes-follow eases the pupils home, nothing pulls them aside";
    EXPECT_FALSE(untilGlancing(20)) << "no glance while the finger is down";

    touch(PointerInput::Kind::Up, {100, 100});
    // The wait starts over when the finger lifts. This call uses up glanceMin - 0.1 s without a
    // glance, and the next allows glanceMax - glanceMin + 0.2 s, so together they reach 0.1 s past
    // glanceMax.
    EXPECT_FALSE(untilGlancing(life->glanceMin - 0.1f)) << "a glance waits its time after the finger lifts";
    EXPECT_TRUE(untilGlancing(life->glanceMax - life->glanceMin + 0.2f));
}

TEST_F(IdleLifeTest, SwitchedOffAsInThePhotoRoomItOpensTheEyesAndPutsThePupilsBack)
{
    ASSERT_TRUE(untilGlancing(9.5f));
    steps(20);
    // Shows the lids by hand, so there are shut eyes to open whatever the blink controller was
    // doing at this moment.
    lids->setActive(true);
    // Switched off before the idle life, so the easing cannot bring the pupils home; their return
    // has to come from the idle life itself.
    pupils->getComponent<EyesLook>()->setEnabled(false);
    life->setEnabled(false);
    int blinks = life->blinks();
    // Ten seconds is longer than the longest gap between blinks, so a blinker still at work would
    // raise the count.
    steps(60 * 10);
    EXPECT_FALSE(life->eyesShut());
    EXPECT_LT(offRest(), 1e-5f);
    EXPECT_FALSE(glancer->enabled());
    EXPECT_EQ(life->blinks(), blinks);
}

// ---------------------------------------------------------------------------------------------------
// Idle hint

class HintTest : public LifeWorld
{
  protected:
    GameObject* child = nullptr;
    GameObject* mother = nullptr;
    GameObject* hand = nullptr;
    GameObject* button = nullptr;
    TalkScript* hint = nullptr;
    const Vec3 parked{14, -3, 0};

    void SetUp() override
    {
        LifeWorld::SetUp();
        child = inertCharacter("ravlo");
        mother = inertCharacter("ravlo_mom");
        hand = world.createObject("HintHand");
        // Differs from the parking place, so a hand that was never touched can be told from one
        // that has been parked.
        hand->transform().setPosition({3, 3, 0});
        button = world.createObject("TakePhoto");
        button->transform().setPosition({7, 3.5f, 0});
    }
    void startHint(int player)
    {
        // The preference comes first because the hint reads the player when it starts, in the step
        // at the end. The fields set below are in place by then as well.
        prefs::set(world, prefs::kPlayer, player);
        hint = world.createObject("MainBG")->addComponent<TalkScript>();
        hint->startPos = parked;
        hint->hand = hand;
        hint->button = button;
        hint->ravlo = child;
        hint->mom = mother;
        steps(1);
    }
    BoxAnimRight& right(GameObject* character) { return *character->getComponent<BoxAnimRight>(); }
    BoxAnimLeft& left(GameObject* character) { return *character->getComponent<BoxAnimLeft>(); }
    // Compares with a small tolerance, so the hand counts as having left as soon as a glide has
    // moved it a ten-thousandth of a unit.
    bool isParked() const { return (hand->transform().position() - parked).length() < 1e-4f; }
    /// A garment dragged from now for `seconds`, then worn.
    void dressFor(GameObject* character, double seconds, bool fromLeft = false)
    {
        (fromLeft ? left(character).pullObject : right(character).pullObject) = 4;
        // A number other than 0 in pullObject stands for a drag in progress. The hint sees it
        // during these frames, and its wait counts from the last of them.
        runUntil(world.sceneTime() + seconds);
        (fromLeft ? left(character).pullObject : right(character).pullObject) = 0;
        // The worn garment is scored on the right box even for a drag from the left, as that is
        // where the hint looks for a new dressing action.
        right(character).lastScore += 1;
    }
    /// Scene time at which the hand first leaves its parking place, up to `limit`.
    double glideStart(double limit)
    {
        // The limit is an absolute scene time, and -1 means the hand stayed parked. The hand has
        // to be parked by the end of the first step, otherwise the loop returns at once and
        // reports that frame as the start.
        while (world.sceneTime() < limit)
        {
            world.step(kFrame);
            if (!isParked())
                return world.sceneTime();
        }
        return -1;
    }
};

TEST_F(HintTest, NoDressingActionNoHint)
{
    startHint(0);
    // The timer holds the scene time at which the hint is due, not a countdown: twenty seconds
    // after the start in the first frame.
    EXPECT_NEAR(hint->timer, 20, 0.02);
    runUntil(60);
    EXPECT_NEAR(hand->transform().position().x, 3, 1e-5) << "spent: the hand is left where it is";
}

TEST_F(HintTest, GlidesTwentySecondsAfterTheLastDragAndIsSpentAfterwards)
{
    startHint(0);
    runUntil(5);
    dressFor(child, 2); // dragged from 5 s to 7 s
    // The drag ends at 7 s and twenty seconds are added. Counted from its beginning, the glide
    // would have come at 25 s.
    EXPECT_NEAR(glideStart(40), 27, 0.05);

    // The glide eases in; the hand arrives, the routine parks it, the score is taken.
    while (hint->timer != 0 && world.sceneTime() < 40)
        world.step(kFrame);
    ASSERT_EQ(hint->timer, 0);
    steps(1);
    EXPECT_TRUE(isParked()) << "back at its parking place the frame after arriving";
    runUntil(world.sceneTime() + 0.6);
    EXPECT_EQ(hint->score, 1);
    EXPECT_EQ(glideStart(world.sceneTime() + 60), -1) << "another hint needs another dressing action";

    dressFor(child, 1);
    // Read after dressFor, which itself runs for a second, so the wait is measured from the end of
    // the drag.
    double dressed = world.sceneTime();
    EXPECT_NEAR(glideStart(dressed + 30), dressed + 20, 0.05);
}

TEST_F(HintTest, ALongDragPostponesTheHintUntilTwentySecondsAfterItEnds)
{
    startHint(0);
    // Without a score no hint would come at all, as the test without a dressing action shows, and
    // a parked hand would prove nothing about the drag.
    right(child).lastScore = 1; // a garment already worn
    right(child).pullObject = 7;
    // Past the twenty seconds counted from the start, so the drag alone holds the hint back. After
    // the release at 31 s the glide is due at 51 s.
    runUntil(31);
    EXPECT_TRUE(isParked());
    right(child).pullObject = 0;
    EXPECT_NEAR(glideStart(60), 51, 0.05);
}

TEST_F(HintTest, TheMothersLeftBoxDragPostponesLikeHerRightOne)
{
    startHint(1);
    EXPECT_EQ(hint->ch, 1);
    runUntil(10);
    dressFor(mother, 3, true);
    // The drag runs from 10 s to 13 s, and twenty more seconds make 33.
    EXPECT_NEAR(glideStart(60), 33, 0.05);
}

TEST_F(HintTest, HandStaysParkedWhileSomethingBlocks)
{
    startHint(0);
    right(child).lastScore = 1;
    // Half a second after the hint falls due, so the hand is on its way when the first block sets
    // in.
    runUntil(20.5);
    ASSERT_FALSE(isParked()) << "nothing blocks: the hand glides";

    struct Block
    {
        const char* what;
        std::function<void()> on;
        std::function<void()> off;
    };
    GameObject* page = world.createObject("PhotoBG");
    page->setActive(false);
    // The last entry needs no undo, because the loop sets the timer anew before it applies a
    // block.
    const Block blocks[] = {
        {"a box open", [&] { left(child).boxState = true; }, [&] { left(child).boxState = false; }},
        {"the photo page", [&] { page->setActive(true); }, [&] { page->setActive(false); }},
        {"the photo room (disarmed)", [&] { hint->timer = 0; }, [] {}},
    };
    for (const Block& block : blocks)
    {
        // With the due time in the past, the block is the one thing that keeps the hand from
        // gliding.
        hint->timer = 1; // long passed
        block.on();
        double until = world.sceneTime() + 100;
        while (world.sceneTime() < until)
        {
            world.step(kFrame);
            // Checked from the first frame on. The first block meets a hand in mid-glide, so it
            // has to be back at its parking place within one step.
            ASSERT_TRUE(isParked()) << block.what << " at " << world.sceneTime();
        }
        block.off();
    }

    // Closing a box calls stopTimer: the hint waits another 20 s.
    hint->stopTimer();
    double closed = world.sceneTime();
    EXPECT_NEAR(glideStart(closed + 30), closed + 20, 0.05);
}

TEST_F(HintTest, UnknownPlayerKeepsTheSceneValueAndReadsTheChild)
{
    // The mother's score stays 0, so a 3 in the hint can come from the child alone. It is set
    // before the start because the hint picks it up there.
    right(child).lastScore = 3;
    startHint(2);
    EXPECT_EQ(hint->ch, 0);
    EXPECT_EQ(hint->lastScore, 3);
}

// ---------------------------------------------------------------------------------------------------
// Swipe and pinch

class SwipeTest : public LifeWorld
{
  protected:
    GameObject* character = nullptr;
    SwipeAndPinch* swipe = nullptr;

    void SetUp() override
    {
        LifeWorld::SetUp();
        character = world.createObject("ravlo");
        // A depth of -1 makes a later move to depth 0 visible.
        character->transform().setPosition({0, 0, -1});
        character->transform().setLocalScale({0.5f, 0.5f, 0.5f});
        character->addComponent<BoxCollider2D>()->size = {4, 8}; // 2 × 4 at half size
        GameObject* area = world.createObject("ust", character);
        // At half size this part sits 3 units right of her pivot and is 1 unit wide, clear of her
        // own collider, which reaches 1 unit to each side.
        area->transform().setLocalPosition({6, 0, 0});
        area->addComponent<BoxCollider2D>()->size = {2, 2}; // a part under another name: never grabs
        swipe = character->addComponent<SwipeAndPinch>();
        steps(1);
    }
    Vec3 scale() const { return character->transform().localScale(); }
    Vec3 position() const { return character->transform().position(); }
    // Reads the value by its field name through the component's description.
    float scalar() const { return dumpFields(*swipe)["scalar"].get<float>(); }
};

TEST_F(SwipeTest, ScalarIsSetAtStartAndTheWheelBecomesAPinchWhileEnabled)
{
    GameObject* waiting = world.createObject("ravlo_mom");
    // Inactive before the component is added, so its start never runs and the field keeps its
    // initial 0.005; the fixture's own component has started and holds 0.015.
    waiting->setActive(false);
    auto* fresh = waiting->addComponent<SwipeAndPinch>();
    EXPECT_FLOAT_EQ(dumpFields(*fresh)["scalar"].get<float>(), 0.005f) << "before its start";
    EXPECT_FLOAT_EQ(scalar(), 0.015f);
    EXPECT_TRUE(world.input().pinchEmulation);
    swipe->setEnabled(false);
    EXPECT_FALSE(world.input().pinchEmulation);
}

TEST_F(SwipeTest, PinchByTwentyPixelStepsToTheLimits)
{
    touch(PointerInput::Kind::Down, {600, 360}, 0);
    touch(PointerInput::Kind::Down, {680, 360}, 1);
    steps(1);
    // A change of 20 pixels in the finger distance times 0.015 adds 0.3 to x and y: 0.5 becomes
    // 0.8, then 1.1 is cut to 1, where it stays.
    const float expected[] = {0.8f, 1, 1};
    float x = 680;
    for (float e : expected)
    {
        x += 20;
        touch(PointerInput::Kind::Move, {x, 360}, 1);
        steps(1);
        EXPECT_NEAR(scale().x, e, 1e-4);
        EXPECT_NEAR(scale().y, e, 1e-4);
        EXPECT_NEAR(scale().z, 0.5f, 1e-6) << "z never changes";
    }
    // Closing counts from the clamped scale, not from the finger distance at the start, so the
    // first step leads from 1 to 0.7. The last one would reach 0.1 and is held at 0.25.
    const float closing[] = {0.7f, 0.4f, 0.25f};
    for (float e : closing)
    {
        x -= 20;
        touch(PointerInput::Kind::Move, {x, 360}, 1);
        steps(1);
        EXPECT_NEAR(scale().x, e, 1e-4);
    }
}

TEST_F(SwipeTest, EachAxisIsClampedOnItsOwn)
{
    character->transform().setLocalScale({0.3f, 0.9f, 1});
    touch(PointerInput::Kind::Down, {600, 360}, 0);
    touch(PointerInput::Kind::Down, {680, 360}, 1);
    steps(1);
    touch(PointerInput::Kind::Move, {700, 360}, 1);
    steps(1);
    // Both axes gain 0.3. x reaches 0.6, while y would reach 1.2 and stops at 1; the limit on y
    // does not hold x back.
    EXPECT_NEAR(scale().x, 0.6f, 1e-4);
    EXPECT_NEAR(scale().y, 1, 1e-4);
}

TEST_F(SwipeTest, OnlyAMovedFingerOnTheCharactersOwnColliderMovesHer)
{
    // Down on her and held still: nothing.
    touch(PointerInput::Kind::Down, screenOf(0.5f, 0.5f));
    // A touch that begins or rests on her leaves her depth at -1 too, so not even the jump to
    // depth 0 happens before the finger moves.
    steps(5);
    EXPECT_NEAR(position().z, -1, 1e-6);
    EXPECT_NEAR(position().x, 0, 1e-6);

    // Moved on her: her pivot jumps under the finger, at depth 0.
    touch(PointerInput::Kind::Move, screenOf(0.8f, 0.6f));
    steps(1);
    EXPECT_NEAR(position().x, 0.8f, 1e-4);
    EXPECT_NEAR(position().y, 0.6f, 1e-4);
    EXPECT_NEAR(position().z, 0, 1e-6);
    touch(PointerInput::Kind::Up, screenOf(0.8f, 0.6f));
    steps(1);

    // Over an empty part of the screen, or over a part with another name: she stays.
    const Vec2 misses[] = {screenOf(-6, 3), screenOf(3.8f, 0.6f)};
    for (Vec2 at : misses)
    {
        touch(PointerInput::Kind::Down, at);
        steps(1);
        // Ten pixels are 0.14 units, so the moved finger is still over the part, which reaches 0.5
        // to each side.
        touch(PointerInput::Kind::Move, {at.x + 10, at.y});
        steps(1);
        EXPECT_NEAR(position().x, 0.8f, 1e-4);
        touch(PointerInput::Kind::Up, at);
        steps(1);
    }
}

// ---------------------------------------------------------------------------------------------------
// Voice and mouth

class VoiceTest : public LifeWorld
{
  protected:
    // Two seconds long. The length is what matters here: it sets how long the mouth stays open.
    AudioClip voice = std::make_shared<AudioClipData>(AudioClipData{"voice", 2.0f, nullptr});

    RavloSounds* talker(GameObject* object)
    {
        object->addComponent<Animator>()->controller = "mouth_ravlo";
        auto* sounds = object->addComponent<RavloSounds>();
        sounds->clip = voice;
        // The start step comes after the clip is assigned. It is also where an object without a
        // sound source of its own gets one.
        steps(1);
        return sounds;
    }
    bool mouth(GameObject* object) { return object->getComponent<Animator>()->getBool("mouth"); }
    int voices()
    {
        int n = 0;
        // Counts over the device's whole event list, so the number grows through a test. The
        // condition adds 1 for a match and 0 otherwise.
        for (const AudioEvent& e : world.service<AudioDevice>()->events())
            n += e.kind == AudioEvent::Kind::PlayOneShot && e.clip == "voice";
        return n;
    }
};

TEST_F(VoiceTest, OverlappingRunsEndTheMouthWithTheFirst)
{
    GameObject* child = world.createObject("ravlo");
    // Added before the voice starts, under the child's name, so the voice has the child's own
    // source to play on.
    child->addComponent<AudioSource>();
    RavloSounds* sounds = talker(child);

    double first = world.time();
    sounds->headSound();
    EXPECT_TRUE(mouth(child)) << "the mouth opens at once";
    EXPECT_EQ(voices(), 1);
    while (world.time() < first + 0.5 - 1e-9)
        world.step(kFrame);
    sounds->headSound();
    EXPECT_EQ(voices(), 2) << "the second voice plays on top of the first";

    while (world.time() < first + 2 - 1e-6)
    {
        world.step(kFrame);
        // The assertion is left out in the frame that reaches two seconds, because the mouth may
        // close in that very frame. The step after the loop gives it one more.
        if (world.time() < first + 2 - 1e-6)
        {
            ASSERT_TRUE(mouth(child)) << "talking at " << world.time() - first;
        }
    }
    steps(1);
    EXPECT_FALSE(mouth(child)) << "the first run closes the mouth while the second voice still plays";
    // The second voice began at 0.5 s and ends at 2.5 s. Forty frames run past that, so its end
    // must not open the mouth again.
    steps(40);
    EXPECT_FALSE(mouth(child));
    EXPECT_EQ(child->getComponent<Animator>()->currentState(), "Closed");
}

TEST_F(VoiceTest, WithoutTheChildObjectTheVoiceUsesTheOwnSource)
{
    GameObject* other = world.createObject("voiceControl");
    RavloSounds* sounds = talker(other);
    ASSERT_NE(other->getComponent<AudioSource>(), nullptr) << "a sound source of its own";
    sounds->headSound();
    EXPECT_EQ(voices(), 1);
    EXPECT_TRUE(mouth(other));
    // A little over the clip's two seconds, so the single run has ended and closed the mouth.
    runUntil(world.sceneTime() + 2.1);
    EXPECT_FALSE(mouth(other));
}

} // namespace
