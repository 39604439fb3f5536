/*
 * Times a held press from the clock values its caller passes in, and turns the result into a scale
 * and tilt. Calls must share one clock, and acts() has to be polled during the press, since
 * release() ends it without acting.
 */
#include "Scripts/PressHold.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace
{
/// How much bigger the picture gets by the end of the hold.
constexpr float kHoldGrowth = 0.2f;
/// The wiggle after a short press: its length in seconds, its largest tilt in degrees and its swings.
constexpr float kWiggleSeconds = 0.4f;
constexpr float kWiggleDegrees = 12;
constexpr float kWiggleSwings = 3;
} // namespace

void PressHold::press(double now)
{
    held_ = true;
    acted_ = false;
    heldSince_ = now;
}

void PressHold::release(double now)
{
    // Must come before cancel(), which clears both flags; a press that acted or was cancelled
    // starts no wiggle.
    if (held_ && !acted_)
        wiggleSince_ = now;
    cancel();
}

void PressHold::cancel()
{
    held_ = false;
    acted_ = false;
}

bool PressHold::acts(double now)
{
    if (!held_ || acted_ || progress(now) < 1)
        return false;
    // From here progress() gives 0, so the growth vanishes and acts() stays false until the next
    // press().
    acted_ = true;
    return true;
}

float PressHold::progress(double now) const
{
    if (!held_ || acted_)
        return 0;
    // Acts at the first check and avoids dividing by zero.
    if (seconds <= 0)
        return 1;
    return std::clamp(static_cast<float>(now - heldSince_) / seconds, 0.0f, 1.0f);
}

bool PressHold::wiggling(double now) const
{
    return wiggleSince_ >= 0 && now - wiggleSince_ < kWiggleSeconds;
}

void PressHold::pose(engine::Transform& transform, engine::Vec3 restScale, double now)
{
    float growth = 1 + kHoldGrowth * progress(now);
    transform.setLocalScale({restScale.x * growth, restScale.y * growth, restScale.z});
    float tilt = 0;
    if (wiggleSince_ >= 0)
    {
        // At 0.1 s done is 0.25, so the tilt is 12 * 0.75 * sin(1.5 pi) = -9 degrees.
        float done = static_cast<float>(now - wiggleSince_) / kWiggleSeconds;
        if (done >= 1)
            wiggleSince_ = -1;
        else
            tilt = kWiggleDegrees * (1 - done) * std::sin(done * kWiggleSwings * 2 * 3.14159265f);
    }
    transform.setLocalEulerAngles({0, 0, tilt});
}

void PressHold::reset(engine::Transform& transform, engine::Vec3 restScale)
{
    cancel();
    wiggleSince_ = -1;
    transform.setLocalScale(restScale);
    transform.setLocalEulerAngles({0, 0, 0});
}
