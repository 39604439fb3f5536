/*
 * Keeps no on/off state of its own: reads and writes go to the AudioController, looked up again on
 * each call, and the picture is chosen from its answer at start and after every update. A finished
 * hold arrives in holdDone and flips the switch through toggle, which is also registered as an
 * operation.
 */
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
    // Only state 1 counts as on; toggle follows the same rule and turns any other value into 1.
    return (setting == "sound" ? controller->soundState() : controller->musicState()) == 1;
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
        // Music needs a second call beside the state change, because a clip may have to stop or
        // resume now; the sound branch changes the state alone.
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
    HeldControl::start();
    showState();
}

void SettingsToggle::update()
{
    // This override replaces the base step, so it has to be called explicitly. The refresh after
    // it also picks up a state changed elsewhere.
    HeldControl::update();
    showState();
}

void SettingsToggle::holdDone()
{
    toggle();
}

void SettingsToggle::showState()
{
    if (auto* image = gameObject().getComponent<engine::UiImage>())
        image->sprite = isOn() ? onSprite : offSprite;
}
