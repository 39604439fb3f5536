// Moving and sizing the character in the photo room: one finger drags her by her collider, two fingers
// pinch her scale between 0.25 and 1.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Registry.h"

/// The swipe-and-pinch component on each character object (enabled only in the photo room).
class SwipeAndPinch : public engine::Component
{
  public:
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<SwipeAndPinch>& type);

  private:
    /// One finger: a moved touch on the character's collider puts her under it.
    void swipe(const engine::Touch& touch);
    /// Two fingers: the change of their distance scales her within [0.25, 1] on x and y.
    void pinch(const engine::Touch& first, const engine::Touch& second);

    /// The object moved and scaled: this component's own object, set at start.
    engine::Ref<engine::GameObject> CrObject_;
    /// Scale change per screen pixel of pinch (0.015 once started).
    float scalar_ = 0.005f;
};
