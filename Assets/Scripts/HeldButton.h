// A parent's control that acts only after the adult hold (PressHold): a press held for holdSeconds runs
// its onHeld actions (scene-bound calls), a tap only wiggles it. No dialog, no text: the hold is the
// whole question.
#pragma once

#include "Scripts/PressHold.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

/// A held-press control (component on a UI object with an Image that catches touches).
class HeldButton : public engine::Component
{
  public:
    /// Actions run once a press has been held for holdSeconds (scene data).
    engine::Event onHeld;
    /// Seconds of game time a press must be held.
    float holdSeconds = 2;

    void start() override;
    void update() override;
    bool onPointerDown(const engine::PointerEvent& event) override;
    bool onPointerUp(const engine::PointerEvent& event) override;
    bool onPointerExit(const engine::PointerEvent& event) override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<HeldButton>& type);

  private:
    engine::Vec3 restScale_{1, 1, 1};
    PressHold hold_;
};
