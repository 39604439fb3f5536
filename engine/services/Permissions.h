// Runtime permissions ("android.permission.CAMERA"): whether one is granted, and a request answered
// later. On the desktop a setting decides (granted where a camera exists: platform/linux); headless
// runs script it (headless).
#pragma once

#include "engine/core/Service.h"

#include <string>
#include <string_view>

namespace engine
{

/// The permission the photo room asks for.
constexpr std::string_view kCameraPermission = "android.permission.CAMERA";

/// The permission service.
class Permissions : public Service
{
  public:
    virtual bool granted(const std::string& permission) const = 0;
    /// Asks the user; the answer arrives later (granted() changes or not).
    virtual void request(const std::string& permission) = 0;
};

} // namespace engine
