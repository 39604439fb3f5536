/*
 * Turns changes of the enabled flag into onEnable and onDisable calls, sent only when the running
 * state differs from runningState_.
 */
#include "engine/core/Component.h"

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine
{

void Component::setEnabled(bool enabled)
{
    if (enabled == enabled_ || destroyed_)
        return;
    enabled_ = enabled;
    // Before awake only the flag changes, with no notification from here.
    if (!owner_ || !awoken_)
        return;
    bool running = isActiveAndEnabled();
    if (running == runningState_)
        return;
    // Stored before the callback, so a nested setEnabled compares with the new state.
    runningState_ = running;
    if (running)
        onEnable();
    else
        onDisable();
}

bool Component::isActiveAndEnabled() const
{
    return enabled_ && !destroyed_ && owner_ && owner_->activeInHierarchy();
}

const std::string& Component::typeName() const
{
    static const std::string unknown = "Component";
    return typeInfo_ ? typeInfo_->name : unknown;
}

void Component::startRoutine(Routine routine)
{
    world().startRoutine(*this, std::move(routine));
}

} // namespace engine
