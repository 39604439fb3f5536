/*
 * Works the busy answer out from live state on each call and stores nothing: the chosen rig's two
 * box components are asked first, then the room's outfit buttons. A refusing control gets its
 * reply through refuseTap, so a busy refusal and one with a reason of its own take the same path.
 */
#include "Scripts/Refusal.h"

#include "Scripts/AudioController.h"
#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/GamePreferences.h"
#include "Scripts/NotNow.h"
#include "Scripts/OutfitButtons.h"
#include "engine/core/World.h"

#include <vector>

namespace
{

bool boxBusy(const WardrobeBox* box)
{
    // A missing box counts as idle; an item in pullObject is enough to count as busy, even while
    // no clip moves the box.
    return box && (box->pullObject != 0 || box->isMoving());
}

} // namespace

bool wardrobeBusy(engine::World& world)
{
    const char* character = prefs::get(world, prefs::kPlayer, 0) != 0 ? "ravlo_mom" : "ravlo";
    // Hidden behind the photo page she still counts.
    const std::vector<engine::GameObject*> rigs = world.findAll(character);
    if (engine::GameObject* rig = rigs.empty() ? nullptr : rigs.front())
        if (boxBusy(rig->getComponent<BoxAnimLeft>()) || boxBusy(rig->getComponent<BoxAnimRight>()))
            return true;
    const OutfitButtons* buttons = world.findComponent<OutfitButtons>();
    return buttons && buttons->dressing();
}

bool refuseWhileBusy(engine::World& world, engine::GameObject* control)
{
    if (!wardrobeBusy(world))
        return false;
    refuseTap(world, control);
    return true;
}

void refuseTap(engine::World& world, engine::GameObject* control)
{
    if (control)
        NotNow::refuse(*control);
    else
        AudioController::playSound(world, Sound::NotNow);
}
