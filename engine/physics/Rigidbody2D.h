// A 2D physics body: groups the colliders on its object and below it (down to the next body) into one
// part that moves with its object. Colliders of one body never report contacts with each other.
#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine
{

template <class T> class TypeBuilder;

/// How a body moves; bodies always follow their objects' transforms, so this mainly documents intent.
enum class BodyType
{
    Dynamic,
    Kinematic,
    Static
};

/// Component "Rigidbody2D".
class Rigidbody2D : public Component
{
  public:
    BodyType bodyType = BodyType::Dynamic;
    /// While false the body's colliders take part in no contacts.
    bool simulated = true;

    static void describe(TypeBuilder<Rigidbody2D>& type);
};

/// "dynamic", "kinematic" or "static".
std::string_view bodyTypeName(BodyType type);

} // namespace engine
