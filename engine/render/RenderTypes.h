// The render module's component types: cameras and the sprite and surface renderers. registerEngineTypes
// calls registerRenderTypes.
#pragma once

namespace engine
{

/// Registers the render module's component types with the type registry; calling it again does nothing.
void registerRenderTypes();

} // namespace engine
