// The real audio device, over SDL_mixer.
#pragma once

#include "engine/services/Audio.h"

#include <memory>

namespace engine
{

/// The SDL_mixer device; falls back to silence (and one log line) when no device opens.
std::unique_ptr<AudioDevice> createMixerAudio();

} // namespace engine
