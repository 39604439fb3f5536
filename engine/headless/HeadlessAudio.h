// The headless audio device: silent, with every clip's length known and every play and stop recorded.
#pragma once

#include "engine/services/AudioRecorder.h"

#include <memory>

namespace engine
{

/// A new headless audio device.
inline std::unique_ptr<AudioDevice> createHeadlessAudio()
{
    return std::make_unique<AudioRecorder>();
}

} // namespace engine
