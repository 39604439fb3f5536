#include "Scripts/SettingsToggle.h"

#include "Scripts/AudioController.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/UiImage.h"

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
    return hold_.progress(world().time());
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
    hold_.seconds = holdSeconds;
    showState();
}

void SettingsToggle::update()
{
    hold_.seconds = holdSeconds;
    if (hold_.acts(world().time()))
        toggle();
    hold_.pose(transform(), restScale_, world().time());
    showState();
}

bool SettingsToggle::isWiggling() const
{
    return hold_.wiggling(world().time());
}

void SettingsToggle::showState()
{
    if (auto* image = gameObject().getComponent<engine::UiImage>())
        image->sprite = isOn() ? onSprite : offSprite;
}

bool SettingsToggle::onPointerDown(const engine::PointerEvent&)
{
    hold_.press(world().time());
    return true;
}

bool SettingsToggle::onPointerUp(const engine::PointerEvent&)
{
    hold_.release(world().time());
    return true;
}

bool SettingsToggle::onPointerExit(const engine::PointerEvent&)
{
    hold_.cancel();
    return true;
}

void SettingsToggle::onDisable()
{
    hold_.reset(transform(), restScale_);
}
