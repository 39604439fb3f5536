// The chooser's entrance: on the first frame after the engine's start-up screen it plays the full
// entrance (first arrival) or the short one (back from "Main"), starts music clip 0, then removes itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

/// Component in "CharacterChooser"; lives until its first working frame.
class StartAnimation : public engine::Component
{
  public:
    void update() override;

    static void describe(engine::TypeBuilder<StartAnimation>& type);
};
