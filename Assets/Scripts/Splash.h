// The splash scene's component: starts the splash animation and loads the chooser 2.3 s later.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

/// Component on the splash object (which carries an Animator with the trigger "Splash").
class Splash : public engine::Component
{
  public:
    /// Seconds from the start of the splash to the load of build index 1.
    static constexpr double kDelaySeconds = 2.3;

    void start() override;
    /// Waits kDelaySeconds, then loads build index 1.
    engine::Routine Delay();

    static void describe(engine::TypeBuilder<Splash>& type);
};
