/*
 * Registers three collider components and the rigid body with the type registry, each under a
 * string equal to its class name.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/core/Registry.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"

namespace engine
{

void registerPhysicsTypes()
{
    registerComponent<BoxCollider2D>("BoxCollider2D");
    registerComponent<CircleCollider2D>("CircleCollider2D");
    registerComponent<PolygonCollider2D>("PolygonCollider2D");
    registerComponent<Rigidbody2D>("Rigidbody2D");
}

} // namespace engine
