// Casting components to the type asked for (getComponent<T> and the systems' scans of the scene).
// dynamic_cast searches the class hierarchy and compares type names on every call; whether and how a
// component converts to T depends only on its dynamic type, so it is worked out once per dynamic type
// and remembered (per thread) as the pointer offset from the component to its T part.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <vector>

namespace engine
{

class Component;

/// The dynamic type of an object. T only defers the expression to the caller's instantiation, where
/// Component is complete (a non-dependent typeid of the incomplete class is an error for clang).
template <class T, class C> const std::type_info& dynamicTypeOf(C* object)
{
    return typeid(*object);
}

/// The component as a T (a class derived from Component, or another base of the component's class), or
/// null when it is not one or is null: the same answer as dynamic_cast<T*>.
template <class T> T* componentCast(Component* component)
{
    struct Known
    {
        const std::type_info* type = nullptr;
        std::ptrdiff_t offset = 0;
        bool converts = false;
    };
    // A slot per dynamic type, picked by the type's address; types that share a slot go in the list.
    constexpr size_t kSlots = 64;
    thread_local std::array<Known, kSlots> slots;
    thread_local std::vector<Known> crowded;
    if (!component)
        return nullptr;
    const std::type_info* type = &dynamicTypeOf<T>(component);
    auto answer = [component](const Known& entry)
    {
        return entry.converts ? reinterpret_cast<T*>(reinterpret_cast<char*>(component) + entry.offset)
                              : nullptr;
    };
    Known& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) % kSlots];
    if (slot.type == type)
        return answer(slot);
    for (const Known& entry : crowded)
        if (entry.type == type)
            return answer(entry);
    T* cast = dynamic_cast<T*>(component);
    Known learnt{type, cast ? reinterpret_cast<char*>(cast) - reinterpret_cast<char*>(component) : 0,
                 cast != nullptr};
    if (!slot.type)
        slot = learnt;
    else
        crowded.push_back(learnt);
    return cast;
}

template <class T> const T* componentCast(const Component* component)
{
    return componentCast<T>(const_cast<Component*>(component));
}

} // namespace engine
