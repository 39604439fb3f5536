// A parent's switch for the music or the sounds: a small picture-only control on a UI image, behind the
// adult hold (PressHold): a tap only wiggles it, a press held for holdSeconds flips it. The picture always
// shows the AudioController's current state, so it is right after a restart too. Music off stops the music
// playing now, music on starts the current scene's music now, and the sound switch acts on the very next
// sound.
#pragma once

#include "Scripts/HeldControl.h"
#include "engine/core/Registry.h"
#include "engine/render/SpriteCodec.h"

#include <string>

/// A held-press music or sound switch (component on a UI object with an Image).
class SettingsToggle : public HeldControl
{
  public:
    /// Which switch: "music" or "sound" (scene data).
    std::string setting = "music";
    /// Pictures shown while the switch is on and off (scene data).
    engine::SpriteRef onSprite;
    engine::SpriteRef offSprite;

    /// Flips the switch through the AudioController (the held press calls it); nothing without one.
    void toggle();
    /// The switch is on (state 1); false without an AudioController.
    bool isOn() const;

    void start() override;
    void update() override;

    static void describe(engine::TypeBuilder<SettingsToggle>& type);

  protected:
    void holdDone() override;

  private:
    void showState();
};
