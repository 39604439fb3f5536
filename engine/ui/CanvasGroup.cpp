/*
 * Works out what the groups on an object and above it make of its opacity, clicks and raycasts.
 * Nothing is cached: each query climbs to the top of the tree, so a changed field counts from the
 * next query on.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/GameObject.h"

namespace engine
{

void CanvasGroup::describe(TypeBuilder<CanvasGroup>& type)
{
    type.field("alpha", &CanvasGroup::alpha)
        .field("interactable", &CanvasGroup::interactable)
        .field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
}

namespace
{
template <class Visit> void forEachGroup(const GameObject& object, Visit visit)
{
    // An object may carry several groups; k runs until getComponent returns null.
    for (const GameObject* at = &object; at; at = at->parent())
        for (int k = 0; CanvasGroup* group = at->getComponent<CanvasGroup>(k); ++k)
            if (group->enabled())
                visit(*group);
}
} // namespace

float CanvasGroup::alphaAt(const GameObject& object)
{
    float alpha = 1;
    // Clamped before multiplying, so an alpha of 2 counts as 1 and cannot brighten a faded parent.
    forEachGroup(object, [&](const CanvasGroup& group) { alpha *= clamp01(group.alpha); });
    return alpha;
}

bool CanvasGroup::interactableAt(const GameObject& object)
{
    bool interactable = true;
    forEachGroup(object,
                 [&](const CanvasGroup& group) { interactable = interactable && group.interactable; });
    return interactable;
}

bool CanvasGroup::blocksRaycastsAt(const GameObject& object)
{
    bool blocks = true;
    forEachGroup(object, [&](const CanvasGroup& group) { blocks = blocks && group.blocksRaycasts; });
    return blocks;
}

} // namespace engine
