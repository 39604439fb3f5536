/*
 * Collects the clip players and controllers of the awake objects, then steps each one by the
 * world's frame time.
 */
#include "engine/animation/AnimationSystem.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"

#include <vector>

namespace engine
{

void AnimationSystem::run(World& world)
{
    std::vector<Ref<Component>> players;
    world.visitAwake(
        [&](GameObject& object)
        {
            for (int k = 0; Component* component = object.getComponent<Component>(k); ++k)
                if (componentCast<Animation>(component) || componentCast<Animator>(component))
                    players.emplace_back(component);
        });
    float dt = world.deltaTime();
    for (const Ref<Component>& player : players)
    {
        // Stepping an earlier player can switch objects off, so whether this one still exists and
        // is active is checked just before its turn, not while collecting.
        Component* component = player.get();
        if (!component || !component->isActiveAndEnabled())
            continue;
        if (auto* clipPlayer = componentCast<Animation>(component))
            clipPlayer->advance(dt);
        else
            static_cast<Animator*>(component)->evaluate(dt);
    }
}

} // namespace engine
