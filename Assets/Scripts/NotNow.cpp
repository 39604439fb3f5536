/*
 * A wiggle is started by refuse, advanced by update from the world time, and written to the
 * transform by apply. since_ is both start time and running flag, negative when idle. tilt_ and
 * size_ must match what was last applied, because apply works by the difference from them.
 */
#include "Scripts/NotNow.h"

#include "Scripts/AudioController.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void NotNow::describe(engine::TypeBuilder<NotNow>& type)
{
    type.field("seconds", &NotNow::seconds)
        .field("degrees", &NotNow::degrees)
        .field("swings", &NotNow::swings)
        .field("growth", &NotNow::growth)
        .property("wiggling", [](const NotNow& notNow) { return engine::Value(notNow.wiggling()); })
        .property("refusals", [](const NotNow& notNow) { return engine::Value(notNow.refusals()); });
}

void NotNow::refuse(engine::GameObject& control)
{
    auto* notNow = control.getComponent<NotNow>();
    if (!notNow)
        notNow = control.addComponent<NotNow>();
    if (notNow->wiggling())
        return;
    notNow->begin();
    AudioController::playSound(control.world(), Sound::NotNow);
}

void NotNow::begin()
{
    since_ = world().time();
    ++refusals_;
}

void NotNow::update()
{
    if (!wiggling())
        return;
    // A duration of zero or less counts as finished, which avoids the division.
    float done = seconds > 0 ? static_cast<float>(world().time() - since_) / seconds : 1;
    apply(std::min(done, 1.0f));
    if (done >= 1)
        since_ = -1;
}

void NotNow::onDisable()
{
    if (wiggling())
        apply(1);
    since_ = -1;
}

void NotNow::apply(float done)
{
    constexpr float pi = std::numbers::pi_v<float>;
    // The swing dies away as done grows: at 0.125 with 2 swings the sine is 1 and the tilt 9 *
    // 0.875 = 7.875 degrees.
    float tilt = done >= 1 ? 0 : degrees * (1 - done) * std::sin(done * swings * 2 * pi);
    float size = done >= 1 ? 1 : 1 + growth * std::sin(done * pi);
    transform().rotateSelf({0, 0, tilt - tilt_});
    engine::Vec3 scale = transform().localScale();
    float change = size / size_;
    transform().setLocalScale({scale.x * change, scale.y * change, scale.z});
    tilt_ = tilt;
    size_ = size;
}
