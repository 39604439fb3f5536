// The animation system (Phase::Animation): once per frame, in scene order, advances every active and
// enabled clip player (Animation) and evaluates every active and enabled controller (Animator).
#pragma once

#include "engine/core/World.h"

namespace engine
{

/// Add one to a world (World::addSystem) to run clip players and controllers.
class AnimationSystem : public System
{
  public:
    Phase phase() const override { return Phase::Animation; }
    void run(World& world) override;
};

} // namespace engine
