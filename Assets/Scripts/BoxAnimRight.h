// The right wardrobe box of a character: accessories (necklaces, glasses, hats, bags) in the panel
// "Panel". Sits on the character object next to its twin BoxAnimLeft; it also keeps the dressing counter.
#pragma once

#include "Scripts/WardrobeBox.h"
#include "engine/core/Registry.h"

/// The right box (component "BoxAnimRight").
class BoxAnimRight : public WardrobeBox
{
  public:
    BoxAnimRight() : WardrobeBox(BoxSide::kRight) {}

    /// Dressing actions of the whole character, both boxes (the idle hint reads it).
    int lastScore = 0;

    /// The box's set-up; a box that is ready starts counting from 0.
    void start() override;

    static void describe(engine::TypeBuilder<BoxAnimRight>& type);
};
