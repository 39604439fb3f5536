// The long-press trigger of the item buttons, driven through its handlers with exact frame times.
#include "Scripts/LongPressEventTrigger.h"
#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/ui/PointerEvent.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace
{

using engine::PointerInput;

// This world has no EventSystem, so the pointer handlers run only when a test calls them. Input
// pushed into the world reaches the trigger only through what it reads itself in its frame step.
class LongPressTrigger : public ::testing::Test
{
  protected:
    LongPressTrigger()
    {
        engine::log::setEcho(false);
        // The trigger measures finger distance in world units, which takes a main camera to
        // convert from pixels.
        engine::GameObject* camera = world.createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->transform().setPosition({0, 0, -10});
        camera->addComponent<engine::Camera>();
        trigger = world.createObject("Button_1")->addComponent<LongPressEventTrigger>();
        trigger->onLongPress.add(*trigger, [this] { ++fired; });
        world.step(1.0f); // game time 1 s, a value a float holds exactly
    }
    ~LongPressTrigger() override { engine::log::setEcho(true); }

    void press(engine::Vec2 at = {640, 360})
    {
        engine::PointerEvent event;
        event.position = at;
        trigger->onPointerEnter(event);
        trigger->onPointerDown(event);
    }

    engine::World world;
    LongPressEventTrigger* trigger = nullptr;
    int fired = 0;
};

TEST_F(LongPressTrigger, NothingFiresBeforeTheFirstPress)
{
    // Both flags start as true, so isPointerDown alone does not tell that a press is under way.
    EXPECT_TRUE(trigger->isPointerDown);
    EXPECT_TRUE(trigger->longPressTriggered);
    world.step(2.0f);
    EXPECT_EQ(fired, 0);
}

TEST_F(LongPressTrigger, APressHeldExactlyTheThresholdWaitsForTheNextFrame)
{
    press();
    // The clock goes from 1 to 1.25, both exact in a float, so the held time equals the threshold
    // exactly. It must be exceeded, not just reached.
    world.step(0.25f);
    EXPECT_EQ(fired, 0);
    world.step(1.0f / 60);
    EXPECT_EQ(fired, 1);
}

TEST_F(LongPressTrigger, FiresOncePerPressHoweverLongItIsHeld)
{
    press();
    // Two seconds, eight times the threshold, still give one call; only a release and a new press
    // allow the second.
    for (int frame = 0; frame < 120; ++frame)
        world.step(1.0f / 60);
    EXPECT_EQ(fired, 1);
    trigger->onPointerUp({});
    press();
    for (int frame = 0; frame < 30; ++frame)
        world.step(1.0f / 60);
    EXPECT_EQ(fired, 2);
}

TEST_F(LongPressTrigger, LeavingTheControlCancelsUntilTheNextPress)
{
    press();
    world.step(0.1f);
    trigger->onPointerExit({});
    trigger->onPointerEnter({});
    // The finger is held right where the press began, yet re-entering with it down does not resume
    // the cancelled press.
    world.input().push({PointerInput::Kind::Down, 0, {640, 360}});
    for (int frame = 0; frame < 120; ++frame)
        world.step(1.0f / 60);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(trigger->needClick);
    press();
    world.step(0.3f);
    EXPECT_EQ(fired, 1);
}

TEST_F(LongPressTrigger, AReleasedPressStillFiresWhenTheFingerIsHeldNearWhereItBegan)
{
    press({640, 360});
    trigger->onPointerUp({});
    // A finger held 10 pixels (0.14 units) away: one distance line per frame, firing after the threshold.
    world.input().push({PointerInput::Kind::Down, 0, {650, 360}});
    engine::log::Capture log;
    world.step(0.1f);
    world.step(0.1f);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(log.count("DIST: "), 2);
    // The held time is now about 0.3 s, past the 0.25 s threshold. After firing, the distance is
    // no longer logged, so the count stays at 3.
    world.step(0.1f);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(log.count("DIST: "), 3);
    EXPECT_NEAR(trigger->lastPos.x - trigger->firstPos.x, 10.0f / 72, 1e-4);
    world.step(0.1f);
    EXPECT_EQ(log.count("DIST: "), 3);
}

TEST_F(LongPressTrigger, AReleasedPressHeldFarFromItsStartDoesNotFire)
{
    press({640, 360});
    trigger->onPointerUp({});
    // 60 pixels are about 0.83 units, too far from the start, while the 0.14 units of the test
    // above were near enough.
    world.input().push({PointerInput::Kind::Down, 0, {700, 360}});
    for (int frame = 0; frame < 60; ++frame)
        world.step(1.0f / 60);
    EXPECT_EQ(fired, 0);
}

} // namespace
