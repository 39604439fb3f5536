#include "Scripts/Splash.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/render/Preload.h"
#include "engine/core/World.h"

RAVLO_REGISTER_COMPONENT(Splash);

void Splash::describe(engine::TypeBuilder<Splash>&) {}

void Splash::start()
{
    if (auto* animator = gameObject().getComponent<engine::Animator>())
        animator->setTrigger("Splash");
    else
        engine::log::error("Splash: '" + gameObject().path() + "' has no Animator");
    if (world().buildOrder().size() > 1)
        engine::preloadScene(world(), world().buildOrder()[1]);
    startRoutine(Delay());
}

engine::Routine Splash::Delay()
{
    co_await engine::WaitSeconds{kDelaySeconds};
    world().loadScene(1);
}
