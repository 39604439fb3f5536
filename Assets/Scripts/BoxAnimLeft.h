// The left wardrobe box of a character: clothes (tops, bottoms, long garments, shoes) in the panel
// "PanelOther". Sits on the character object next to its twin BoxAnimRight.
#pragma once

#include "Scripts/WardrobeBox.h"
#include "engine/core/Registry.h"

/// The left box (component "BoxAnimLeft").
class BoxAnimLeft : public WardrobeBox
{
  public:
    BoxAnimLeft() : WardrobeBox(BoxSide::kLeft) {}

    static void describe(engine::TypeBuilder<BoxAnimLeft>& type);
};
