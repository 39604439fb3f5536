// The desktop's permissions: the camera is granted when a camera device exists.
#pragma once

#include "engine/services/Permissions.h"

#include <memory>

namespace engine
{

/// Desktop permissions: granted when a camera device exists (RAVLO_CAMERA_PERMISSION=deny|grant
/// overrides); a request is answered at once.
std::unique_ptr<Permissions> createDesktopPermissions();

} // namespace engine
