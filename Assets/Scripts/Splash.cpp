#include "Scripts/Splash.h"

#include "Scripts/Lookup.h"
#include "engine/animation/Animator.h"
#include "engine/core/World.h"
#include "engine/render/Preload.h"

void Splash::describe(engine::TypeBuilder<Splash>&) {}

void Splash::start()
{
    if (auto* animator = Lookup("Splash").component<engine::Animator>(&gameObject(), "Animator"))
        animator->setTrigger("Splash");
    if (world().buildOrder().size() > 1)
        engine::preloadScene(world(), world().buildOrder()[1]);
    startRoutine(Delay());
}

engine::Routine Splash::Delay()
{
    co_await engine::WaitSeconds{kDelaySeconds};
    world().loadScene(1);
}
