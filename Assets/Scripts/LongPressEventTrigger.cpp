/*
 * Pointer callbacks record the state of a press, and update turns that state into at most one fire
 * per press. onPointerDown opens a press by resetting the flags and noting its time and place;
 * fire closes it through longPressTriggered. Positions are compared in world units, so a screen
 * point goes through the main camera first.
 */
#include "Scripts/LongPressEventTrigger.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/PointerEvent.h"

#include <cmath>
#include <string>

void LongPressEventTrigger::describe(engine::TypeBuilder<LongPressEventTrigger>& type)
{
    type.field("durationThreshold", &LongPressEventTrigger::durationThreshold)
        .field("onLongPress", &LongPressEventTrigger::onLongPress)
        .field("isPointerEnter", &LongPressEventTrigger::isPointerEnter)
        .field("isPointerDown", &LongPressEventTrigger::isPointerDown)
        .field("longPressTriggered", &LongPressEventTrigger::longPressTriggered)
        .field("timePressStarted", &LongPressEventTrigger::timePressStarted)
        .field("needClick", &LongPressEventTrigger::needClick)
        .field("firstPos", &LongPressEventTrigger::firstPos)
        .field("lastPos", &LongPressEventTrigger::lastPos)
        .field("grabDirection", &LongPressEventTrigger::grabDirection)
        .field("grabDistance", &LongPressEventTrigger::grabDistance);
}

void LongPressEventTrigger::start()
{
    needClick = false;
}

void LongPressEventTrigger::update()
{
    const engine::Input& input = world().input();
    // Cleared here and not in onPointerUp, because the control can be told of a release while the
    // finger is still down. It stands before the needClick return so that a real release is
    // noticed after the pointer has left, too.
    if (!input.pointerHeld())
        pressHeld_ = false;
    if (needClick)
        return;
    if (grabbed())
    {
        fire();
        return;
    }
    float now = static_cast<float>(world().time());
    // While the control counts as pressed, time alone decides: a press begun at 10.0 with a
    // threshold of 0.25 fires in the first frame past 10.25, however far the finger has moved.
    if (isPointerDown && !longPressTriggered)
    {
        if (now - timePressStarted > durationThreshold)
            fire();
        return;
    }
    if (isPointerEnter && !longPressTriggered && input.pointerHeld())
    {
        lastPos = worldPoint(input.pointerPosition());
        float distance = (lastPos - firstPos).length();
        engine::log::info("DIST: " + std::to_string(distance));
        if (distance < 0.3f && now - timePressStarted > durationThreshold)
            fire();
    }
}

bool LongPressEventTrigger::grabbed() const
{
    const engine::Input& input = world().input();
    if (grabDirection == 0 || !pressHeld_ || longPressTriggered || !input.pointerHeld())
        return false;
    engine::Vec2 moved = worldPoint(input.pointerPosition()) - firstPos;
    // Multiplying by the direction makes a pull the right way positive: with direction -1 and
    // distance 0.3, a move of (-0.5, 0.2) gives 0.5 and grabs, while (-0.5, 0.6) is mostly
    // vertical and does not.
    return moved.x * grabDirection > grabDistance && std::fabs(moved.x) > std::fabs(moved.y);
}

void LongPressEventTrigger::fire()
{
    longPressTriggered = true;
    onLongPress.invoke();
}

bool LongPressEventTrigger::onPointerDown(const engine::PointerEvent& event)
{
    needClick = false;
    timePressStarted = static_cast<float>(world().time());
    isPointerDown = true;
    longPressTriggered = false;
    firstPos = worldPoint(event.position);
    pressHeld_ = true;
    return true;
}

bool LongPressEventTrigger::onPointerUp(const engine::PointerEvent&)
{
    isPointerDown = false;
    return true;
}

bool LongPressEventTrigger::onPointerEnter(const engine::PointerEvent&)
{
    isPointerEnter = true;
    return true;
}

bool LongPressEventTrigger::onPointerExit(const engine::PointerEvent&)
{
    isPointerEnter = false;
    // The last chance for a quick pull that left the control between two updates: once needClick
    // is set, update returns before its own grab test.
    if (!needClick && grabbed())
        fire();
    needClick = true;
    return true;
}

bool LongPressEventTrigger::onPointerClick(const engine::PointerEvent&)
{
    return true;
}

engine::Vec2 LongPressEventTrigger::worldPoint(engine::Vec2 screen) const
{
    engine::Camera* camera = engine::Camera::main(world());
    if (!camera)
    {
        engine::log::error("LongPressEventTrigger: no main camera to map the pointer");
        return {};
    }
    return camera->screenToWorldPoint({screen.x, screen.y, 0}).xy();
}
