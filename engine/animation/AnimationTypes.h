// The animation module's component types: the clip player and the controller. registerEngineTypes calls
// registerAnimationTypes.
#pragma once

namespace engine
{

/// Registers the animation module's component types with the type registry; calling it again does nothing.
void registerAnimationTypes();

} // namespace engine
