// Handles to scene objects and components. A handle never dangles: once its target is destroyed
// (at once, even though the memory goes only at the end of the frame) it reads as not set.
#pragma once

#include <memory>

namespace engine
{

/// Shared between an object and the handles to it; cleared when the object is destroyed.
struct LifeToken
{
    bool alive = true;
};

/// Base of everything a handle can point at (scene objects and components).
class Tracked
{
  public:
    Tracked() = default;
    /// A copy is a new thing with a life of its own.
    Tracked(const Tracked&) : life_(std::make_shared<LifeToken>()) {}
    Tracked& operator=(const Tracked&) { return *this; }
    virtual ~Tracked() { life_->alive = false; }

    /// False from the moment the object is destroyed.
    bool alive() const { return life_->alive; }
    /// The token that handles watch.
    const std::shared_ptr<LifeToken>& lifeToken() const { return life_; }

  protected:
    void markDestroyed() { life_->alive = false; }

  private:
    std::shared_ptr<LifeToken> life_ = std::make_shared<LifeToken>();
};

/// A weak handle to a scene object or component of type T; reads as not set once T is destroyed.
template <class T> class Ref
{
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target)
    {
        if (target)
        {
            ptr_ = target;
            token_ = target->lifeToken();
        }
    }

    /// The target, or null when unset or destroyed.
    T* get() const
    {
        auto token = token_.lock();
        return token && token->alive ? ptr_ : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    /// True when the handle was set and its target has since been destroyed.
    bool destroyed() const { return ptr_ && !get(); }
    void reset() { *this = Ref(); }
    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }

  private:
    T* ptr_ = nullptr;
    std::weak_ptr<LifeToken> token_;
};

} // namespace engine
