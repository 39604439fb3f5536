// Finding the objects and components a script expects its scene to hold. The scripts look them up by
// name at the moment of use; a missing one is a fault of the scene data, so each helper answers null
// after an error line that starts with the script's name, and the caller skips the step.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine
{
class World;
} // namespace engine

/// The lookups of one script; `who` starts its error lines ("OpenScene: no object 'Play'").
class Lookup
{
  public:
    /// `who` must outlive the lookup (a string literal).
    explicit constexpr Lookup(const char* who) : who_(who) {}

    /// The active object named `name`, or null after an error line.
    engine::GameObject* object(engine::World& world, const std::string& name) const;
    /// Child `index` of `object`, or null (after an error line when `object` is set).
    engine::GameObject* child(engine::GameObject* object, int index) const;
    /// The first component T of `object`, named `typeName` in the error line, or null (after an error
    /// line when `object` is set).
    template <class T> T* component(engine::GameObject* object, const char* typeName) const
    {
        T* found = object ? object->getComponent<T>() : nullptr;
        if (object && !found)
            missing(*object, typeName);
        return found;
    }
    /// The first component T of the active object named `name`, or null after an error line.
    template <class T> T* component(engine::World& world, const std::string& name, const char* typeName) const
    {
        return component<T>(object(world, name), typeName);
    }
    /// The first component T of the object in the reference field named `field`, or null after an error
    /// line naming the field and its object ("'clickImage' (Canvas/Click) has no Animator", "'clickImage'
    /// is not set").
    template <class T>
    T* fieldComponent(const engine::Ref<engine::GameObject>& object, const char* field,
                      const char* typeName) const
    {
        T* found = object ? object->getComponent<T>() : nullptr;
        if (!found)
            missingInField(object.get(), field, typeName);
        return found;
    }
    /// Writes "<who>: <text>" as an error line.
    void error(const std::string& text) const;

  private:
    void missing(const engine::GameObject& object, const char* typeName) const;
    void missingInField(const engine::GameObject* object, const char* field, const char* typeName) const;

    const char* who_;
};
