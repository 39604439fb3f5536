// The device services a world uses, each behind an interface with a real and a headless backend.
#pragma once

#include "engine/services/Audio.h"
#include "engine/services/Clock.h"
#include "engine/services/DeviceCamera.h"
#include "engine/services/Gallery.h"
#include "engine/services/Permissions.h"
#include "engine/services/Preferences.h"
#include "engine/services/Push.h"
#include "engine/core/Random.h"

#include <memory>

namespace engine
{

/// Owned by the world; filled by the program (real backends) or by tests (headless ones).
struct Services
{
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<CameraDevice> camera;
    std::unique_ptr<Gallery> gallery;
    std::unique_ptr<Permissions> permissions;
    std::unique_ptr<PushClient> push;
    std::unique_ptr<Clock> clock;
    Random random;
};

} // namespace engine
