// The base of every behaviour: the engine calls the steps below on the main thread. A component is
// owned by its object; destroying it (or its object) ends its routines and leaves every handle unset.
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

#include <string>

namespace engine
{

class Collider2D;
struct PointerEvent;
struct TypeInfo;

/// A behaviour attached to one scene object.
class Component : public Tracked
{
  public:
    Component() = default;
    /// A clone starts enabled state as the original, on no object yet.
    Component(const Component& other) : Tracked(other), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    /// The object this component is attached to.
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const { return owner_->transform(); }
    World& world() const { return owner_->world(); }

    /// The component's own enabled flag.
    bool enabled() const { return enabled_; }
    /// Switches the component on or off; sends the enabled/disabled notifications when that changes
    /// whether it runs.
    void setEnabled(bool enabled);
    /// Enabled, on an active object, and not destroyed.
    bool isActiveAndEnabled() const;

    /// Registered type name (the name scene files use).
    const std::string& typeName() const;
    /// Registered type information; set when the component is created through the registry or added.
    const TypeInfo* typeInfo() const { return typeInfo_; }

    /// Creation step: runs once when the component is created, before any start step.
    virtual void awake() {}
    /// Start step: runs once before the component's first frame, when it is active and enabled.
    virtual void start() {}
    /// Frame step: runs every frame while active and enabled.
    virtual void update() {}
    /// Runs after every component's frame step and the routines, before drawing.
    virtual void lateUpdate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    /// Runs when the component or its object is destroyed.
    virtual void onDestroy() {}

    /// Trigger contact with another collider begins, continues (every physics step) and ends.
    virtual void onTriggerEnter2D(Collider2D& /*other*/) {}
    virtual void onTriggerStay2D(Collider2D& /*other*/) {}
    virtual void onTriggerExit2D(Collider2D& /*other*/) {}

    /// Pointer events of the user-interface system, for components on a UI object. Each returns true
    /// when the component handles that kind of event (the defaults return false), so the event system
    /// knows where an event stops climbing the parents.
    virtual bool onPointerDown(const PointerEvent& /*event*/) { return false; }
    virtual bool onPointerUp(const PointerEvent& /*event*/) { return false; }
    virtual bool onPointerEnter(const PointerEvent& /*event*/) { return false; }
    virtual bool onPointerExit(const PointerEvent& /*event*/) { return false; }
    virtual bool onPointerClick(const PointerEvent& /*event*/) { return false; }
    virtual bool onBeginDrag(const PointerEvent& /*event*/) { return false; }
    virtual bool onDrag(const PointerEvent& /*event*/) { return false; }
    virtual bool onEndDrag(const PointerEvent& /*event*/) { return false; }
    /// True for components that take part in UI drags (scroll views).
    virtual bool handlesDrag() const { return false; }

    /// Starts a multi-frame routine owned by this component: it runs at once up to its first wait and
    /// is resumed by the engine after each wait; it ends with the component if that is destroyed.
    void startRoutine(Routine routine);

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    const TypeInfo* typeInfo_ = nullptr;
    bool enabled_ = true;
    bool started_ = false;
    bool awoken_ = false;
    bool destroyed_ = false;
    bool runningState_ = false;
};

} // namespace engine
