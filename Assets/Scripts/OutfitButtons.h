// The wardrobe room's two outfit controls. "Undress all" sends every worn item back to its panel at
// once, with one sound for the whole outfit. "Surprise me" puts on a random whole outfit (see
// SurpriseOutfit.h), item by item with a short stagger; each item goes on through the box's wearClothes,
// exactly as a tap on its button (with its chime and sparkle), so the wearing rules, the
// dressing count, the area entries and the icons stay what a tap makes them. What the new outfit does not
// cover comes off first. Both controls wait while the wardrobe is busy (Refusal.h), and a surprise under
// way makes the wardrobe busy until its last item is on.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

#include <vector>

struct SurpriseItem;
class WardrobeBox;

/// The component behind the "Undress all" and "Surprise me" controls (on the room's HUD).
class OutfitButtons : public engine::Component
{
  public:
    /// The two controls' objects (scene data); the refusal path answers on them.
    engine::Ref<engine::GameObject> undressButton;
    engine::Ref<engine::GameObject> surpriseButton;
    /// Seconds of game time between two items of a surprise outfit.
    float staggerSeconds = 0.15f;

    /// Takes off everything the chosen character wears (the undress control's click).
    void undressAll();
    /// Puts a random whole outfit on her (the surprise control's click).
    void surpriseMe();
    /// A surprise outfit is still going on.
    bool dressing() const { return dressing_; }

    static void describe(engine::TypeBuilder<OutfitButtons>& type);

  private:
    /// The chosen character's left and right boxes, when both are set up.
    bool findBoxes(WardrobeBox*& left, WardrobeBox*& right);
    engine::Routine dressUp(std::vector<SurpriseItem> outfit);

    bool dressing_ = false;
};
