#include "Scripts/Splash.h"

#include "engine/Animator.h"
#include "engine/Log.h"
#include "engine/World.h"

RAVLO_REGISTER_COMPONENT(Splash);

void Splash::describe(engine::TypeBuilder<Splash>&) {}

void Splash::start()
{
    if (auto* animator = gameObject().getComponent<engine::Animator>())
        animator->setTrigger("Splash");
    else
        engine::log::error("Splash: '" + gameObject().path() + "' has no Animator");
    startRoutine(Delay());
}

engine::Routine Splash::Delay()
{
    co_await engine::WaitSeconds{kDelaySeconds};
    world().loadScene(1);
}
