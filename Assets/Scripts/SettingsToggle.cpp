#include "Scripts/SettingsToggle.h"

#include "Scripts/AudioController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UiImage.h"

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

void SettingsToggle::describe(engine::TypeBuilder<SettingsToggle>& type)
{
    type.field("setting", &SettingsToggle::setting)
        .field("onSprite", &SettingsToggle::onSprite)
        .field("offSprite", &SettingsToggle::offSprite)
        .field("holdSeconds", &SettingsToggle::holdSeconds)
        .property("isOn", [](const SettingsToggle& t) { return engine::Value(t.isOn()); })
        .property("holdProgress", [](const SettingsToggle& t) { return engine::Value(t.holdProgress()); })
        .property("wiggling", [](const SettingsToggle& t) { return engine::Value(t.isWiggling()); })
        .operation("toggle", &SettingsToggle::toggle);
}

bool SettingsToggle::isOn() const
{
    AudioController* controller = AudioController::find(world());
    if (!controller)
        return false;
    return (setting == "sound" ? controller->soundState() : controller->musicState()) == 1;
}

float SettingsToggle::holdProgress() const
{
    if (!held_ || flipped_)
        return 0;
    if (holdSeconds <= 0)
        return 1;
    return std::clamp(static_cast<float>(world().time() - heldSince_) / holdSeconds, 0.0f, 1.0f);
}

void SettingsToggle::toggle()
{
    AudioController* controller = AudioController::find(world());
    if (!controller)
    {
        engine::log::error("SettingsToggle: no \"AudioController\" to switch");
        return;
    }
    if (setting == "music")
    {
        if (controller->musicState() == 1)
        {
            controller->changeMusicState(0);
            controller->stopMusicClip();
        }
        else
        {
            controller->changeMusicState(1);
            controller->resumeMusic();
        }
    }
    else if (setting == "sound")
        controller->changeSoundState(controller->soundState() == 1 ? 0 : 1);
    else
        engine::log::error("SettingsToggle: unknown setting \"" + setting + "\"");
    showState();
}

void SettingsToggle::start()
{
    restScale_ = transform().localScale();
    showState();
}

void SettingsToggle::update()
{
    if (held_ && !flipped_ && holdProgress() >= 1)
    {
        flipped_ = true;
        toggle();
    }
    float growth = 1 + kHoldGrowth * holdProgress();
    transform().setLocalScale({restScale_.x * growth, restScale_.y * growth, restScale_.z});
    wiggle();
    showState();
}

bool SettingsToggle::isWiggling() const
{
    return wiggleSince_ >= 0 && world().time() - wiggleSince_ < kWiggleSeconds;
}

void SettingsToggle::wiggle()
{
    if (wiggleSince_ < 0)
        return;
    float done = static_cast<float>(world().time() - wiggleSince_) / kWiggleSeconds;
    if (done >= 1)
        wiggleSince_ = -1;
    float tilt =
        done >= 1 ? 0 : kWiggleDegrees * (1 - done) * std::sin(done * kWiggleSwings * 2 * 3.14159265f);
    transform().setLocalEulerAngles({0, 0, tilt});
}

void SettingsToggle::showState()
{
    if (auto* image = gameObject().getComponent<engine::UiImage>())
        image->sprite = isOn() ? onSprite : offSprite;
}

bool SettingsToggle::onPointerDown(const engine::PointerEvent&)
{
    held_ = true;
    flipped_ = false;
    heldSince_ = world().time();
    return true;
}

bool SettingsToggle::onPointerUp(const engine::PointerEvent&)
{
    if (held_ && !flipped_)
        wiggleSince_ = world().time();
    release();
    return true;
}

bool SettingsToggle::onPointerExit(const engine::PointerEvent&)
{
    release();
    return true;
}

void SettingsToggle::onDisable()
{
    release();
    wiggleSince_ = -1;
    transform().setLocalScale(restScale_);
    transform().setLocalEulerAngles({0, 0, 0});
}

void SettingsToggle::release()
{
    held_ = false;
    flipped_ = false;
}
