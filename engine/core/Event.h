// A list of actions run in order when something happens (a click, a long press, a scroll). Actions are
// either calls bound in scene data (an object, a component type, an operation and its argument) or code
// callbacks tied to a component. An action whose object or component is gone does nothing.
#pragma once

#include "engine/core/Ref.h"

#include <functional>
#include <string>
#include <variant>
#include <vector>

namespace engine
{

class Component;
class GameObject;

/// The argument of a bindable operation.
using OperationArg = std::variant<std::monostate, bool, int, float, std::string>;

/// A call of a registered operation, as scene data binds it to a control.
struct BoundCall
{
    Ref<GameObject> target;
    std::string component;
    std::string operation;
    OperationArg argument;
};

/// An ordered list of actions without arguments.
class Event
{
  public:
    /// Adds a code callback that lives as long as `owner` (a component or object); the owner keeps
    /// nothing of the event.
    void add(const Tracked& owner, std::function<void()> action);
    /// Adds a scene-bound call.
    void add(BoundCall call) { actions_.push_back({std::move(call), {}, {}}); }
    /// Sets the target of the index-th action (scene loading resolves targets after all objects exist).
    void setTarget(int index, GameObject* target);
    /// Runs every action in the order added; actions whose owner is gone are skipped.
    void invoke() const;
    /// Number of actions, living or not.
    int size() const { return static_cast<int>(actions_.size()); }
    /// The scene-bound calls, for dumps.
    std::vector<const BoundCall*> boundCalls() const;
    void clear() { actions_.clear(); }

  private:
    struct Action
    {
        BoundCall bound;
        std::weak_ptr<LifeToken> owner;
        std::function<void()> callback;
    };
    std::vector<Action> actions_;
};

/// Runs a registered operation on the first component of the given type on an object; logs an error
/// line and does nothing when the object, component or operation is missing or the argument does not fit.
void invokeOperation(GameObject& target, const std::string& component, const std::string& operation,
                     const OperationArg& argument);

} // namespace engine
