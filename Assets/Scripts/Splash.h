// The splash scene's component: starts the splash animation and loads the chooser 2.3 s later. The
// studio mark is made ahead (and kept between runs) while it is still hidden, and pops in once its
// picture is in, so that no splash frame rasterises it. The chooser's pictures are made ahead from the
// second frame on: reading its files beside the first frame would only delay the window's first picture.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

/// Component on the splash object (which carries an Animator with the trigger "Splash" and the child
/// "Mark", the studio mark).
class Splash : public engine::Component
{
  public:
    /// Seconds from the start of the splash to the load of build index 1.
    static constexpr double kDelaySeconds = 2.3;
    /// Seconds the mark waits at most for its picture (a slow machine then rasterises it when drawn).
    static constexpr double kMarkWaitSeconds = 0.25;

    void start() override;
    /// From the second frame on: starts the chooser's preload; sets the trigger once the mark's picture is
    /// in, or after kMarkWaitSeconds.
    void update() override;
    /// Waits kDelaySeconds, then loads build index 1.
    engine::Routine Delay();

    static void describe(engine::TypeBuilder<Splash>& type);

  private:
    /// True when nothing keeps the mark from showing: its picture is made, or there is no renderer or
    /// no mark to wait for.
    bool markReady();

    bool triggered_ = false;
    bool preloading_ = false;
    long long startFrame_ = 0;
    double startedAt_ = 0;
};
