// The physics module's component types: the colliders and the rigid body. registerEngineTypes calls
// registerPhysicsTypes.
#pragma once

namespace engine
{

/// Registers the physics module's component types with the type registry; calling it again does nothing.
void registerPhysicsTypes();

} // namespace engine
