/*
 * Registers AudioSource under the type name that scene files use.
 */
#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/Registry.h"

namespace engine
{

void registerAudioTypes()
{
    registerComponent<AudioSource>("AudioSource");
}

} // namespace engine
