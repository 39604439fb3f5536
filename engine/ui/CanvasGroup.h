// Opacity and interaction of a whole UI subtree: alpha multiplies every image below the group (groups
// nest by multiplying); with interactable off no control below it reacts; with blocksRaycasts off its
// images do not catch pointer events.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"

namespace engine
{

/// A UI group (component "CanvasGroup").
class CanvasGroup : public Component
{
  public:
    /// Opacity from 0 to 1, multiplied into every image below.
    float alpha = 1;
    /// False: controls below ignore presses and clicks.
    bool interactable = true;
    /// False: images below do not catch pointer events.
    bool blocksRaycasts = true;

    /// Product of the alphas of the enabled groups on the object and above it (1 without groups).
    static float alphaAt(const GameObject& object);
    /// False when an enabled group on the object or above it is not interactable.
    static bool interactableAt(const GameObject& object);
    /// False when an enabled group on the object or above it does not block raycasts.
    static bool blocksRaycastsAt(const GameObject& object);

    static void describe(TypeBuilder<CanvasGroup>& type);
};

} // namespace engine
