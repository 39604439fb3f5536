// The real camera over V4L2 (/dev/video*).
#pragma once

#include "engine/services/DeviceCamera.h"

#include <memory>

namespace engine
{

/// The device camera of a Linux machine; with no camera its streams deliver nothing.
std::unique_ptr<CameraDevice> createV4l2Camera();

} // namespace engine
