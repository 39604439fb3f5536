// The UI toolkit's component types. registerEngineTypes calls registerUiTypes.
#pragma once

namespace engine
{

/// Registers the ui module's component types with the type registry; calling it again does nothing.
void registerUiTypes();

} // namespace engine
