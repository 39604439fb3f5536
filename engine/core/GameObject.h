// A scene object: a name, a tag, an active flag, a transform, indexed children and components.
// Objects are owned by their world; code holds them through raw pointers within a frame and through
// Ref<GameObject> across frames. Destroying an object removes it from every lookup at once and frees
// it at the end of the frame.
#pragma once

#include "engine/core/ComponentCast.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

class Component;
class World;

/// One object of the scene tree.
class GameObject : public Tracked
{
  public:
    GameObject(World& world, std::string name);
    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    /// The world that owns this object.
    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active only while it and all its parents are (and it is not destroyed).
    bool activeInHierarchy() const;
    /// Sets the own flag; components below get their enabled/disabled notifications.
    void setActive(bool active);
    /// Asleep: the object and everything under it stay active (found by name, their state and pointer
    /// events kept, no enabled/disabled notifications) while the frame passes them by: no update or
    /// lateUpdate, no animation, no physics, no drawing and no UI hit. Clips put the cells they hide
    /// wholly to sleep.
    bool asleep() const { return asleep_; }
    void setAsleep(bool asleep) { asleep_ = asleep; }

    /// Survives scene loads (set on a root object; a child is re-parented to the root first).
    void dontDestroyOnLoad();
    bool persistent() const { return persistent_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    /// The parent, or null at the scene root.
    GameObject* parent() const { return parent_; }
    /// Number of living children.
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Child k, counted from 0 in order; null when out of range.
    GameObject* child(int k) const;
    /// Index of this object under its parent (or among the roots).
    int siblingIndex() const;
    /// Moves the object under a new parent (null: the root), appended last; keeps its world placement
    /// when keepWorld is true.
    void setParent(GameObject* newParent, bool keepWorld = true);
    /// Slash-separated names from the root, for logs and dumps.
    std::string path() const;

    /// Adds a component of type T, created by its default constructor; its creation step runs now.
    template <class T> T* addComponent()
    {
        auto component = std::make_unique<T>();
        T* raw = component.get();
        attach(std::move(component));
        return raw;
    }
    /// Adds an already made component (used by scene loading and cloning).
    Component* attach(std::unique_ptr<Component> component, bool runCreation = true);

    /// First living component of type T (or derived from it), or null.
    template <class T> T* getComponent() const
    {
        for (auto& component : components_)
            if (auto* typed = componentCast<T>(component.get()); typed && isLiving(*component))
                return typed;
        return nullptr;
    }
    /// The k-th living component of type T, counted from 0, or null.
    template <class T> T* getComponent(int k) const
    {
        for (auto& component : components_)
            if (auto* typed = componentCast<T>(component.get()); typed && isLiving(*component) && k-- == 0)
                return typed;
        return nullptr;
    }
    /// First living component in this object or its descendants, depth first.
    template <class T> T* getComponentInChildren() const
    {
        if (T* own = getComponent<T>())
            return own;
        for (GameObject* kid : children_)
            if (T* found = kid->getComponentInChildren<T>())
                return found;
        return nullptr;
    }
    /// First living component whose registered type name is typeName, or null.
    Component* getComponent(std::string_view typeName) const;
    /// All living components, in the order they were added.
    std::vector<Component*> components() const;

    /// The children in order (living ones only).
    const std::vector<GameObject*>& children() const { return children_; }
    /// A count that changes whenever a child is added, removed or (de)activated.
    unsigned childrenVersion() const { return childrenVersion_; }

  private:
    friend class World;
    static bool isLiving(const Component& component);
    void propagateActive(bool wasActive);
    void bumpParentsChildrenVersion();

    World* world_;
    std::string name_;
    std::string tag_;
    bool activeSelf_ = true;
    bool persistent_ = false;
    bool asleep_ = false;
    unsigned childrenVersion_ = 0;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace engine
