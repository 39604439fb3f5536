// The window's event pump: SDL events pushed into the queue come out as the world's touches, wheel and
// key flags.
#include "engine/platform/sdl/Window.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <SDL.h>

using namespace engine;

namespace
{

// Together with kHeight this turns finger fractions into the expected pixels: x 0.5 gives 640, and
// y 0.25 is 180 from the top, so 720 - 180 = 540 in the world's upward y.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

class SdlInputTest : public ::testing::Test
{
  protected:
    // A fatal failure here makes gtest skip the test body, so the tests use window without
    // checking it. The flush drops whatever was queued while the window was made, which leaves
    // each test with only its own events.
    void SetUp() override
    {
        window = Window::create({.width = kWidth, .height = kHeight, .headless = true});
        ASSERT_NE(window, nullptr);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    /// Pumps the queued events and runs a frame.
    void frame(float dt = 1.0f / 60)
    {
        // The poll comes before the step, so time added by step() is first visible to the window
        // on the following frame().
        window->pollEvents(world);
        world.step(dt);
    }

    // SDL_PushEvent copies the event and returns 1 when it was queued, 0 when a filter dropped it.
    // A failed ASSERT leaves only this helper; the test itself goes on.
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // x and y are fractions of the window, 0 to 1, with y counted down from the top, as SDL
    // reports touches.
    static void finger(Uint32 type, SDL_FingerID id, float x, float y)
    {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        push(event);
    }

    // x and y are window pixels from the top left. `which` set to SDL_TOUCH_MOUSEID marks an event
    // that SDL derived from a finger; 0 is a real mouse.
    static void mouseButton(Uint32 type, int x, int y, Uint32 which = 0)
    {
        SDL_Event event{};
        event.type = type;
        event.button.which = which;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        push(event);
    }

    static void mouseMotion(int x, int y, Uint32 which = 0)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.which = which;
        event.motion.x = x;
        event.motion.y = y;
        push(event);
    }

    // Fills in both the whole and the precise amount, so the event agrees with itself whichever
    // one is read.
    static void wheel(int notches)
    {
        SDL_Event event{};
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = notches;
        event.wheel.preciseY = static_cast<float>(notches);
        event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        push(event);
    }

    // The modifiers travel inside the event, so a test for Ctrl+Q pushes no separate Ctrl key.
    static void key(Uint32 type, SDL_Keycode code, Uint16 mod = KMOD_NONE)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = code;
        event.key.keysym.mod = mod;
        push(event);
    }

    std::unique_ptr<Window> window;
    World world;
};

} // namespace

TEST_F(SdlInputTest, AFingerAndTheMouseEventItMadeGiveOneTouch)
{
    // One touch as SDL delivers it: the finger event plus its mouse copies at the same place (0.5
    // * 1280 = 640, 0.25 * 720 = 180). Counting the copies as well would give a second touch.
    finger(SDL_FINGERDOWN, 77, 0.5f, 0.25f);
    mouseButton(SDL_MOUSEBUTTONDOWN, 640, 180, SDL_TOUCH_MOUSEID);
    mouseMotion(650, 180, SDL_TOUCH_MOUSEID);
    frame();
    ASSERT_EQ(world.input().touchCount(), 1);
    const Touch& touch = world.input().touch(0);
    EXPECT_EQ(touch.phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(touch.position.x, 640);
    EXPECT_FLOAT_EQ(touch.position.y, 540) << "y counts up from the bottom";
    EXPECT_TRUE(world.input().pointerWentDown());

    // The finger moves by a quarter of the width: 0.25 * 1280 = 320 pixels.
    finger(SDL_FINGERMOTION, 77, 0.75f, 0.25f);
    frame();
    EXPECT_FLOAT_EQ(world.input().touch(0).deltaPosition.x, 320);
    finger(SDL_FINGERUP, 77, 0.75f, 0.25f);
    mouseButton(SDL_MOUSEBUTTONUP, 960, 180, SDL_TOUCH_MOUSEID);
    frame();
    ASSERT_EQ(world.input().touchCount(), 1);
    EXPECT_EQ(world.input().touch(0).phase, TouchPhase::Ended);
    // A lifted finger is still listed, as Ended, for the frame of its release; it takes one more
    // frame to leave the list.
    frame();
    EXPECT_EQ(world.input().touchCount(), 0);
}

TEST_F(SdlInputTest, TwoFingersGetDistinctIdsAndTheMouseIsFinger1000)
{
    // This id does not fit in 32 bits: plain truncation would turn it into 0. The test asks only
    // that the two finger ids differ, not for particular values.
    finger(SDL_FINGERDOWN, 1LL << 40, 0.1f, 0.5f);
    finger(SDL_FINGERDOWN, 5, 0.9f, 0.5f);
    frame();
    ASSERT_EQ(world.input().touchCount(), 2);
    EXPECT_NE(world.input().touch(0).fingerId, world.input().touch(1).fingerId);
    finger(SDL_FINGERUP, 1LL << 40, 0.1f, 0.5f);
    finger(SDL_FINGERUP, 5, 0.9f, 0.5f);
    // The first frame reports both fingers as Ended, the second clears them, so the mouse starts
    // from an empty list.
    frame();
    frame();

    mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200);
    frame();
    ASSERT_EQ(world.input().touchCount(), 1);
    EXPECT_EQ(world.input().touch(0).fingerId, 1000);
    EXPECT_EQ(world.input().touch(0).position, (Vec2{100, 520}));
    mouseMotion(300, 200);
    frame();
    EXPECT_EQ(world.input().pointerPosition(), (Vec2{300, 520}));
    mouseButton(SDL_MOUSEBUTTONUP, 300, 200);
    frame();
    EXPECT_TRUE(world.input().pointerWentUp());
    mouseMotion(500, 500);
    frame();
    EXPECT_EQ(world.input().touchCount(), 0) << "moving without a button touches nothing";
}

TEST_F(SdlInputTest, TheWheelIsAWheelUnlessPinchEmulationIsOn)
{
    // The wheel event carries no position here; the expected one comes from this motion, 720 - 300
    // = 420 in upward y.
    mouseMotion(400, 300);
    wheel(2);
    // The minus key counts as one notch backwards, so the frame's sum is 2 - 1 = 1.
    key(SDL_KEYDOWN, SDLK_MINUS);
    frame();
    EXPECT_FLOAT_EQ(world.input().wheelDelta(), 1);
    EXPECT_EQ(world.input().wheelPosition(), (Vec2{400, 420}));
    EXPECT_EQ(world.input().touchCount(), 0);
}

TEST_F(SdlInputTest, PinchEmulationMovesTwoEmulatedFingersThatNeverBecomeThePointer)
{
    world.input().pinchEmulation = true;
    mouseMotion(640, 360);
    // The held mouse button keeps finger 1000 at index 0, which puts the emulated pair at indices
    // 1 and 2.
    mouseButton(SDL_MOUSEBUTTONDOWN, 640, 360);
    frame();
    ASSERT_EQ(world.input().pointerFinger(), 1000);

    wheel(1);
    frame();
    ASSERT_EQ(world.input().touchCount(), 3);
    const Touch& left = world.input().touch(1);
    const Touch& right = world.input().touch(2);
    EXPECT_EQ(left.phase, TouchPhase::Began);
    // The gap is kept as a number because the next frame moves the fingers that left and right
    // refer to.
    float before = right.position.x - left.position.x;
    EXPECT_FLOAT_EQ((left.position.x + right.position.x) / 2, 640);

    // One notch lives for three frames: Began, Moved with the gap 2 * 20 = 40 wider, then Ended.
    frame();
    float after = world.input().touch(2).position.x - world.input().touch(1).position.x;
    EXPECT_FLOAT_EQ(after - before, 40) << "20 px apart per notch on each side";
    EXPECT_EQ(world.input().touch(1).phase, TouchPhase::Moved);

    frame();
    EXPECT_EQ(world.input().touch(1).phase, TouchPhase::Ended);
    EXPECT_EQ(world.input().touch(2).phase, TouchPhase::Ended);
    EXPECT_EQ(world.input().pointerFinger(), 1000);
    EXPECT_FALSE(world.input().pointerWentUp());

    mouseButton(SDL_MOUSEBUTTONUP, 640, 360);
    // One frame reports the mouse release and the next removes it; from here on the emulated
    // fingers are at indices 0 and 1.
    frame();
    frame();
    key(SDL_KEYDOWN, SDLK_KP_MINUS);
    frame();
    ASSERT_EQ(world.input().touchCount(), 2);
    EXPECT_FALSE(world.input().pointerHeld()) << "emulated fingers are never the primary pointer";
    EXPECT_EQ(world.input().pointerFinger(), -1);
    frame();
    // A minus notch closes the pair, so on its second frame the gap is below the starting gap of
    // the earlier pinch.
    EXPECT_LT(world.input().touch(1).position.x - world.input().touch(0).position.x, before);
    EXPECT_FLOAT_EQ(world.input().wheelDelta(), 0);
}

TEST_F(SdlInputTest, EscapeIsBackForOneFrameAndQuittingNeedsCtrlQHeld)
{
    key(SDL_KEYDOWN, SDLK_ESCAPE);
    frame();
    EXPECT_TRUE(window->backPressed());
    frame();
    EXPECT_FALSE(window->backPressed());

    key(SDL_KEYDOWN, SDLK_q);
    frame(2);
    frame();
    EXPECT_FALSE(window->quitRequested()) << "q alone";

    // Held for 0.5 s and then released: the 0.8 s that follow must not count, though the sum of
    // 1.3 s is longer than the hold that succeeds below.
    key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL);
    frame(0.5f);
    key(SDL_KEYUP, SDLK_q, KMOD_LCTRL);
    frame(0.8f);
    frame();
    EXPECT_FALSE(window->quitRequested()) << "released too early";

    key(SDL_KEYDOWN, SDLK_q, KMOD_LCTRL);
    frame(0.6f);
    EXPECT_FALSE(window->quitRequested());
    // The hold is now 0.6 + 0.6 = 1.2 s, but this step runs after its poll, so one more frame is
    // needed before the window can act on it.
    frame(0.6f);
    frame();
    EXPECT_TRUE(window->quitRequested());
}

TEST_F(SdlInputTest, ClosingTheWindowRequestsQuit)
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    // Unlike Ctrl+Q, a close event takes effect on the first poll, with no hold time.
    push(event);
    frame();
    EXPECT_TRUE(window->quitRequested());
    EXPECT_EQ(world.screen().width, kWidth);
    EXPECT_EQ(world.screen().height, kHeight);
}
