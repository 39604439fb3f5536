/*
 * Runs two independent timelines from start: a routine that loads the next scene after a fixed
 * delay, and updates that fire the animation once the mark is ready or its wait has run out. The
 * two flags let the preload and the trigger happen at most once each.
 */
#include "Scripts/Splash.h"

#include "Scripts/Lookup.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Preload.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"

namespace
{

/// The studio mark's picture component, or null.
engine::SpriteRenderer* markOf(engine::World& world)
{
    return Lookup("Splash").component<engine::SpriteRenderer>(world, "Mark", "SpriteRenderer");
}

} // namespace

void Splash::describe(engine::TypeBuilder<Splash>&) {}

void Splash::start()
{
    startedAt_ = world().time();
    auto* renderer = world().system<engine::Renderer>();
    engine::SpriteRenderer* mark = renderer ? markOf(world()) : nullptr;
    if (mark && mark->sprite)
        renderer->prepare(world(), {mark->sprite}, true);
    startFrame_ = world().frameCount();
    // Needs startFrame_ set first: the frame count then equals it, so this call cannot begin the
    // preload, yet it can fire the trigger in the very first frame when the mark is ready.
    update();
    startRoutine(Delay());
}

void Splash::update()
{
    if (!preloading_ && world().frameCount() > startFrame_)
    {
        preloading_ = true;
        if (world().buildOrder().size() > 1)
            engine::preloadScene(world(), world().buildOrder()[1]);
    }
    if (triggered_ || (!markReady() && world().time() - startedAt_ < kMarkWaitSeconds))
        return;
    triggered_ = true;
    if (auto* animator = Lookup("Splash").component<engine::Animator>(&gameObject(), "Animator"))
        animator->setTrigger("Splash");
}

bool Splash::markReady()
{
    auto* renderer = world().system<engine::Renderer>();
    engine::SpriteRenderer* mark = renderer ? markOf(world()) : nullptr;
    // A mark without a sprite counts as ready too, since there is no picture to wait for.
    return !mark || !mark->sprite || renderer->held(*mark->sprite).texture;
}

engine::Routine Splash::Delay()
{
    co_await engine::WaitSeconds{kDelaySeconds};
    world().loadScene(1);
}
