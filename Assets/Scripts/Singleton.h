// Keeps one instance of a component type: with `isPersistant` set, the first instance survives scene
// loads and any later one removes its whole object; without it, the newest instance takes the role.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

/// Base of a component type T that keeps one instance (T derives from Singleton<T>).
template <class T> class Singleton : public engine::Component
{
  public:
    /// The instance that holds the role; reads as not set until the first one is created, and again
    /// once it is destroyed.
    static inline engine::Ref<T> instance;
    /// Keep one instance alive across scene loads (scene data).
    bool isPersistant = false;

    /// Creation step.
    void awake() override
    {
        if (isPersistant)
        {
            if (instance)
            {
                world().destroy(&gameObject());
                return;
            }
            instance = static_cast<T*>(this);
            gameObject().dontDestroyOnLoad();
            return;
        }
        instance = static_cast<T*>(this);
    }
};
