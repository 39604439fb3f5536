/*
 * Keeps scene-bound calls and code callbacks in one ordered list and runs them from a copy. Bound
 * calls are looked up by component and operation name at each invoke.
 */
#include "engine/core/Event.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"

namespace engine
{

void Event::add(const Tracked& owner, std::function<void()> action)
{
    // The bound part stays empty; a filled callback is what marks an action as code.
    actions_.push_back({{}, owner.lifeToken(), std::move(action)});
}

void Event::setTarget(int index, GameObject* target)
{
    // The index counts code callbacks too; one out of range is ignored.
    if (index >= 0 && index < size())
        actions_[static_cast<size_t>(index)].bound.target = target;
}

void Event::invoke() const
{
    // Copy first: an action may change this event (or destroy its owner).
    std::vector<Action> snapshot = actions_;
    for (const Action& action : snapshot)
    {
        if (action.callback)
        {
            // Checked just before each call, so an owner destroyed by an earlier action of the
            // same pass is skipped.
            auto owner = action.owner.lock();
            if (owner && owner->alive)
                action.callback();
        }
        else if (GameObject* target = action.bound.target.get())
            invokeOperation(*target, action.bound.component, action.bound.operation, action.bound.argument);
    }
}

// The pointers lead into actions_, so they hold only until the list is changed.
std::vector<const BoundCall*> Event::boundCalls() const
{
    std::vector<const BoundCall*> calls;
    for (const Action& action : actions_)
        if (!action.callback)
            calls.push_back(&action.bound);
    return calls;
}

void invokeOperation(GameObject& target, const std::string& component, const std::string& operation,
                     const OperationArg& argument)
{
    Component* found = target.getComponent(component);
    if (!found)
    {
        log::error("Call: '" + target.path() + "' has no component " + component);
        return;
    }
    const OperationInfo* info = found->typeInfo() ? found->typeInfo()->operation(operation) : nullptr;
    if (!info)
    {
        log::error("Call: " + component + " has no operation " + operation);
        return;
    }
    // Must follow the order of the alternatives in OperationArg: an int has index 2, which gives
    // ArgKind::Int. Nothing is converted, so an int does not fit a Float operation.
    static constexpr ArgKind kindOf[] = {ArgKind::None, ArgKind::Bool, ArgKind::Int, ArgKind::Float,
                                         ArgKind::String};
    if (kindOf[argument.index()] != info->argument)
    {
        log::error("Call: argument does not fit " + component + "." + operation);
        return;
    }
    info->invoke(*found, argument);
}

} // namespace engine
