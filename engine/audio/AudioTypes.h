// The audio module's component types. registerEngineTypes calls registerAudioTypes.
#pragma once

namespace engine
{

/// Registers the audio module's component types with the type registry; calling it again does nothing.
void registerAudioTypes();

} // namespace engine
