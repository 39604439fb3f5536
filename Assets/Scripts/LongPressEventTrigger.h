// Turns a press held on a UI control into one long-press event. A press that stays down longer than
// durationThreshold fires once. A press the control has already seen go up (a scroll view took the
// drag) still fires when, past the threshold, the held finger is within 0.3 units of where the press
// began (the drift check, which logs the distance every frame it runs). Leaving the control cancels
// everything until the next press, unless the finger left it by a grab: a press that moves mostly along
// grabDirection by more than grabDistance fires at once, so a child who presses and pulls an item out
// in one move lifts it. Item buttons get one each, made by code, with the direction of the room.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

/// Long-press detector for a UI control (component "LongPressEventTrigger").
class LongPressEventTrigger : public engine::Component
{
  public:
    /// Seconds a press must last (strictly longer) before the long press fires.
    float durationThreshold = 0.25f;
    /// Fired once per long press; listeners run in the order added.
    engine::Event onLongPress;
    /// The pointer is over the control.
    bool isPointerEnter = false;
    /// A press on the control is under way (true before any press, so nothing fires).
    bool isPointerDown = true;
    /// The current press has fired (true before any press).
    bool longPressTriggered = true;
    /// Game time in seconds at which the current press began.
    float timePressStarted = 0;
    /// The pointer left the control since the press: every per-frame check waits for the next press.
    bool needClick = false;
    /// World point (x, y) where the press began.
    engine::Vec2 firstPos;
    /// World point (x, y) of the held finger in the last drift check.
    engine::Vec2 lastPos;
    /// Sign of the x direction of a grab: +1 right, -1 left, 0 no grab.
    float grabDirection = 0;
    /// World units (about 4 mm on a tablet) a press must move along grabDirection to grab.
    float grabDistance = 0.3f;

    void start() override;
    void update() override;
    bool onPointerDown(const engine::PointerEvent& event) override;
    bool onPointerUp(const engine::PointerEvent& event) override;
    bool onPointerEnter(const engine::PointerEvent& event) override;
    bool onPointerExit(const engine::PointerEvent& event) override;
    bool onPointerClick(const engine::PointerEvent& event) override;

    static void describe(engine::TypeBuilder<LongPressEventTrigger>& type);

  private:
    engine::Vec2 worldPoint(engine::Vec2 screen) const;
    /// The held press has moved mostly sideways, along grabDirection, by more than grabDistance.
    bool grabbed() const;
    void fire();

    /// The finger of the current press has stayed down since it came down on the control.
    bool pressHeld_ = false;
};
