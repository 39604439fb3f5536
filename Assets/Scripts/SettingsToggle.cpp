#include "Scripts/SettingsToggle.h"

#include "Scripts/AudioController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UiImage.h"

#include <algorithm>

RAVLO_REGISTER_COMPONENT(SettingsToggle);

namespace
{
/// How much bigger the picture gets by the end of the hold.
constexpr float kHoldGrowth = 0.2f;
} // namespace

void SettingsToggle::describe(engine::TypeBuilder<SettingsToggle>& type)
{
    type.field("setting", &SettingsToggle::setting)
        .field("onSprite", &SettingsToggle::onSprite)
        .field("offSprite", &SettingsToggle::offSprite)
        .field("holdSeconds", &SettingsToggle::holdSeconds)
        .property("isOn", [](const SettingsToggle& t) { return engine::Value(t.isOn()); })
        .property("holdProgress", [](const SettingsToggle& t) { return engine::Value(t.holdProgress()); })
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
            controller->changeMusicState(1);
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
    showState();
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
    transform().setLocalScale(restScale_);
}

void SettingsToggle::release()
{
    held_ = false;
    flipped_ = false;
}
