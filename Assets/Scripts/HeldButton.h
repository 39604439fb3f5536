// A parent's control that acts only after the adult hold (PressHold): a press held for holdSeconds runs
// its onHeld actions (scene-bound calls), a tap only wiggles it. No dialog, no text: the hold is the
// whole question.
#pragma once

#include "Scripts/HeldControl.h"
#include "engine/core/Event.h"
#include "engine/core/Registry.h"

/// A held-press control (component on a UI object with an Image that catches touches).
class HeldButton : public HeldControl
{
  public:
    /// Actions run once a press has been held for holdSeconds (scene data).
    engine::Event onHeld;

    static void describe(engine::TypeBuilder<HeldButton>& type);

  protected:
    void holdDone() override;
};
