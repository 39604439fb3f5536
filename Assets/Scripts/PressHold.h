// The adult gate of the parent's controls (the music and sound switches, deleting a photo): a tap does
// nothing but wiggle the picture, so a parent sees the control wants a hold; only a press held for a
// while (two seconds, longer than a child keeps a finger still) acts, and the picture grows a little
// while the hold is counted.
#pragma once

#include "engine/core/Math.h"

namespace engine
{
class Transform;
}

/// The state of one control's held press, in seconds of game time.
class PressHold
{
  public:
    /// Seconds a press must be held to act.
    float seconds = 2;

    /// A press began at `now`.
    void press(double now);
    /// The press ended at `now`; one let go before it acted starts the wiggle.
    void release(double now);
    /// The press ended without a wiggle (the finger left the control, the control went away).
    void cancel();
    /// True once per press: in the first frame the press has been held for `seconds`.
    bool acts(double now);
    /// Share of the hold done for the press under way, 0 to 1 (0 when none, or once it acted).
    float progress(double now) const;
    /// The picture is wiggling after a press let go too soon.
    bool wiggling(double now) const;
    /// Puts the hold's growth and the wiggle's tilt on the control (restScale: its scale at rest).
    void pose(engine::Transform& transform, engine::Vec3 restScale, double now);
    /// Ends press and wiggle and puts the control back at rest.
    void reset(engine::Transform& transform, engine::Vec3 restScale);

  private:
    bool held_ = false;
    bool acted_ = false;
    double heldSince_ = 0;
    double wiggleSince_ = -1;
};
