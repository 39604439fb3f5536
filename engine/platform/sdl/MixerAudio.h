// The real audio device, over SDL's audio.
#pragma once

#include "engine/services/Audio.h"

#include <memory>

namespace engine
{

/// The SDL audio device (our own mixer in SDL's audio callback); falls back to silence (and one log line)
/// when no device opens.
std::unique_ptr<AudioDevice> createMixerAudio();

} // namespace engine
