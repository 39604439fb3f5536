/*
 * Enters the clip player and the controller in the type registry under their type names.
 */
#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Registry.h"

namespace engine
{

void registerAnimationTypes()
{
    registerComponent<Animation>("Animation");
    registerComponent<Animator>("Animator");
}

} // namespace engine
