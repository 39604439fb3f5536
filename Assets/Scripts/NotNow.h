// The answer of a control that cannot act now (an item is held, a box is moving): a short, gentle "not
// now" instead of nothing, a little wobble of the control and a soft two-note sound. The refusal path
// (Refusal.h) answers through NotNow::refuse, which gives the control this component the first time. The
// wobble is added on top of whatever the control's own placement is (and taken off again step by step), so a
// control that an animation also moves ends where the animation puts it.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine
{
class GameObject;
}

/// The "not now" wiggle of a control (component, added by refuse).
class NotNow : public engine::Component
{
  public:
    /// Seconds the wiggle lasts.
    float seconds = 0.4f;
    /// Largest tilt in degrees, and the swings in the wiggle.
    float degrees = 9;
    float swings = 2;
    /// How much bigger the control gets at the wiggle's middle (0.08: 8 %).
    float growth = 0.08f;

    /// The refusal path: `control` wiggles and the not-now sound plays; a tap while it still wiggles
    /// changes nothing, so quick taps do not pile up.
    static void refuse(engine::GameObject& control);

    /// The control is wiggling.
    bool wiggling() const { return since_ >= 0; }
    /// Refusals answered so far.
    int refusals() const { return refusals_; }

    void update() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<NotNow>& type);

  private:
    void begin();
    /// Puts the wobble of the moment `done` (share of the wiggle, 0 to 1) in place of the last one.
    void apply(float done);

    double since_ = -1;
    int refusals_ = 0;
    float tilt_ = 0;
    float size_ = 1;
};
