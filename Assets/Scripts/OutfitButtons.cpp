/*
 * Takes off or replaces what the chosen character wears by driving her left and right boxes. Both
 * clicks first pass the busy check and then look the boxes up afresh. A surprise is drawn in one
 * go, clears the areas it will not cover, and leaves the rest to a routine that puts the items on
 * over several frames. The dressing flag spans that routine, from just before its start to either
 * of its exits.
 */
#include "Scripts/OutfitButtons.h"

#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/Refusal.h"
#include "Scripts/SurpriseOutfit.h"
#include "engine/core/World.h"

#include <set>
#include <string>

void OutfitButtons::describe(engine::TypeBuilder<OutfitButtons>& type)
{
    type.field("undressButton", &OutfitButtons::undressButton)
        .field("surpriseButton", &OutfitButtons::surpriseButton)
        .field("staggerSeconds", &OutfitButtons::staggerSeconds)
        .property("dressing", [](const OutfitButtons& buttons) { return engine::Value(buttons.dressing_); })
        .operation("undressAll", &OutfitButtons::undressAll)
        .operation("surpriseMe", &OutfitButtons::surpriseMe);
}

bool OutfitButtons::findBoxes(WardrobeBox*& left, WardrobeBox*& right)
{
    engine::GameObject* rig =
        world().find(prefs::get(world(), prefs::kPlayer, 0) != 0 ? "ravlo_mom" : "ravlo");
    // Both outputs are set on every path, to null when the rig or a box is absent; callers may use
    // them only after a true result.
    left = rig ? rig->getComponent<BoxAnimLeft>() : nullptr;
    right = rig ? rig->getComponent<BoxAnimRight>() : nullptr;
    return left && right && left->ready() && right->ready();
}

void OutfitButtons::undressAll()
{
    WardrobeBox* left = nullptr;
    WardrobeBox* right = nullptr;
    if (refuseWhileBusy(world(), undressButton.get()) || !findBoxes(left, right))
        return;
    const bool tookOff = left->undress({});
    // The right box is asked first in the condition so that it is undressed even when the left one
    // already took something off.
    if (right->undress({}) || tookOff)
        AudioController::playSound(world(), Sound::ItemAway);
}

void OutfitButtons::surpriseMe()
{
    WardrobeBox* left = nullptr;
    WardrobeBox* right = nullptr;
    if (refuseWhileBusy(world(), surpriseButton.get()) || !findBoxes(left, right))
        return;
    std::vector<SurpriseItem> outfit = drawSurprise(left->itemList, right->itemList, world().random());
    std::set<std::string> covered;
    // Item ids count from 1 while the list counts from 0, so id 3 is itemList[2].
    for (const SurpriseItem& item : outfit)
        covered.insert((item.left ? left : right)->itemList[static_cast<size_t>(item.id - 1)].getGroup());
    left->undress(covered);
    right->undress(covered);
    // Set before the routine starts, so the wardrobe already counts as busy when the first item
    // goes on.
    dressing_ = true;
    startRoutine(dressUp(std::move(outfit)));
}

engine::Routine OutfitButtons::dressUp(std::vector<SurpriseItem> outfit)
{
    for (size_t i = 0; i < outfit.size(); ++i)
    {
        // The first item goes on without a wait; four items at 0.15 seconds take at least 0.45
        // seconds.
        if (i > 0)
            co_await engine::WaitSeconds{staggerSeconds};
        WardrobeBox* left = nullptr;
        WardrobeBox* right = nullptr;
        // An item lifted meanwhile is let go first; the finger that holds it decides where it goes.
        for (;;)
        {
            // The boxes are looked up again after each wait because the character may have gone
            // meanwhile. Giving up must clear the flag, or it would stay set after the routine
            // ended.
            if (!findBoxes(left, right))
            {
                dressing_ = false;
                co_return;
            }
            if (left->pullObject == 0 && right->pullObject == 0)
                break;
            co_await engine::NextFrame{};
        }
        WardrobeBox& box = outfit[i].left ? *left : *right;
        box.wearClothes(outfit[i].id);
    }
    dressing_ = false;
}
