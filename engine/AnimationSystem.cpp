/*
 * Advances the animation components of active objects by the world's frame time, gathering them
 * all first and then running them in visit order.
 */
#include "engine/AnimationSystem.h"

#include "engine/Animation.h"
#include "engine/Animator.h"

#include <vector>

namespace engine
{

void AnimationSystem::run(World& world)
{
    std::vector<Ref<Component>> players;
    world.visit(
        [&](GameObject& object)
        {
            if (!object.activeInHierarchy())
                return;
            for (Component* component : object.components())
                if (dynamic_cast<Animation*>(component) || dynamic_cast<Animator*>(component))
                    players.emplace_back(component);
        });
    float dt = world.deltaTime();
    for (const Ref<Component>& player : players)
    {
        // Running one player may destroy or disable a later one, so each is resolved and checked
        // again at its turn.
        Component* component = player.get();
        if (!component || !component->isActiveAndEnabled())
            continue;
        // The cast below needs no check because the list holds only these two types.
        if (auto* clipPlayer = dynamic_cast<Animation*>(component))
            clipPlayer->advance(dt);
        else
            static_cast<Animator*>(component)->evaluate(dt);
    }
}

} // namespace engine
