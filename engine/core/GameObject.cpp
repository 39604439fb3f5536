/*
 * Maintains the links of the scene tree and hands components over to the world. Parent pointers
 * and child lists mirror each other, and an object without a parent stands in the world's root
 * list instead. Whether an object is active is worked out from its ancestors on demand, so
 * setActive and setParent take the answer before their change and propagateActive notifies the
 * world only if it differs afterwards.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine
{

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this)
{
}

GameObject::~GameObject() = default;

void GameObject::setName(std::string name)
{
    world_->renameObject(*this, std::move(name));
}

void GameObject::setTag(std::string tag)
{
    tag_ = std::move(tag);
}

bool GameObject::activeInHierarchy() const
{
    for (const GameObject* object = this; object; object = object->parent_)
        if (!object->activeSelf_ || !object->alive())
            return false;
    return true;
}

void GameObject::setActive(bool active)
{
    if (active == activeSelf_)
        return;
    // Must be read before the flag changes. Under an inactive parent both answers are false, so no
    // notification goes out, though the parent's children version still moves.
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    bumpParentsChildrenVersion();
    propagateActive(wasActive);
}

void GameObject::bumpParentsChildrenVersion()
{
    if (parent_)
        ++parent_->childrenVersion_;
}

void GameObject::propagateActive(bool wasActive)
{
    bool nowActive = activeInHierarchy();
    if (wasActive != nowActive)
        world_->notifyActivation(*this, nowActive);
}

void GameObject::dontDestroyOnLoad()
{
    if (parent_)
        setParent(nullptr);
    persistent_ = true;
}

GameObject* GameObject::child(int k) const
{
    if (k < 0 || k >= childCount())
        return nullptr;
    return children_[static_cast<size_t>(k)];
}

int GameObject::siblingIndex() const
{
    const auto& siblings = parent_ ? parent_->children_ : world_->roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void GameObject::setParent(GameObject* newParent, bool keepWorld)
{
    if (newParent == parent_)
        return;
    // Refuses a parent that is this object or lies below it: the loop would keep every walk up
    // parent_ from ending.
    for (GameObject* up = newParent; up; up = up->parent_)
        if (up == this)
            return;
    // World values are taken while the old parent is still linked, because the relinking below
    // changes what they are measured against.
    Vec3 position = transform_.position();
    Quat rotation = transform_.rotation();
    Vec3 scale = transform_.lossyScale();
    bool wasActive = activeInHierarchy();

    auto& oldSiblings = parent_ ? parent_->children_ : world_->roots_;
    std::erase(oldSiblings, this);
    // This bump reaches the old parent; the one after the relinking reaches the new one.
    bumpParentsChildrenVersion();
    asleep_ = false;
    parent_ = newParent;
    (parent_ ? parent_->children_ : world_->roots_).push_back(this);
    bumpParentsChildrenVersion();

    if (keepWorld)
    {
        transform_.setPosition(position);
        transform_.setRotation(rotation);
        Vec3 parentScale = parent_ ? parent_->transform_.lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scale of 2 gives local 3; a zero parent scale leaves the
        // value undivided.
        auto divide = [](float v, float s) { return s == 0 ? v : v / s; };
        transform_.setLocalScale(
            {divide(scale.x, parentScale.x), divide(scale.y, parentScale.y), divide(scale.z, parentScale.z)});
    }
    if (alive())
        propagateActive(wasActive);
}

std::string GameObject::path() const
{
    return parent_ ? parent_->path() + "/" + name_ : name_;
}

bool GameObject::isLiving(const Component& component)
{
    return !component.destroyed_;
}

Component* GameObject::attach(std::unique_ptr<Component> component, bool runCreation)
{
    Component* raw = component.get();
    raw->owner_ = this;
    // A type set beforehand is kept; otherwise it is looked up by the component's runtime class.
    if (!raw->typeInfo_)
        raw->typeInfo_ = TypeRegistry::instance().find(typeid(*raw));
    components_.push_back(std::move(component));
    world_->registerComponent(*raw);
    // On an inactive object the creation step is not run here, even when asked for.
    if (runCreation && activeInHierarchy())
        world_->runCreation(*raw);
    return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const
{
    for (auto& component : components_)
        if (isLiving(*component) && component->typeName() == typeName)
            return component.get();
    return nullptr;
}

std::vector<Component*> GameObject::components() const
{
    std::vector<Component*> living;
    for (auto& component : components_)
        if (isLiving(*component))
            living.push_back(component.get());
    return living;
}

} // namespace engine
