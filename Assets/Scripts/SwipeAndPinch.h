// Moving and sizing the character in the photo room: one finger drags her by her collider, two fingers
// pinch her scale between 0.25 and 1.
#pragma once

#include "engine/Component.h"
#include "engine/Registry.h"

/// The swipe-and-pinch component on each character object (enabled only in the photo room).
class SwipeAndPinch : public engine::Component
{
  public:
    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

    static void describe(engine::TypeBuilder<SwipeAndPinch>& type);

  private:
    engine::Ref<engine::GameObject> CrObject_;
    float scalar_ = 0.005f;
};
