// Sets up the main room when it starts: shows the chosen character and hides the other, draws one of
// the two backgrounds with its matching music, and lets the boxes come in when the player comes from
// the chooser.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Registry.h"

namespace engine
{
class Animation;
} // namespace engine

/// Component on "MainBG" (with the background SpriteRenderer).
class RandomBG : public engine::Component
{
  public:
    /// The child character object "ravlo" (scene data).
    engine::Ref<engine::GameObject> ravlo;
    /// The mother character object "ravlo_mom" (scene data).
    engine::Ref<engine::GameObject> mom;
    /// The left box's entrance clip player (scene data).
    engine::Ref<engine::Animation> bLeft;
    /// The right box's entrance clip player (scene data).
    engine::Ref<engine::Animation> bRight;

    void start() override;
    /// Draws a new background ("bg1" or "bg2"); the music stays.
    void randomBG();

    static void describe(engine::TypeBuilder<RandomBG>& type);
};
