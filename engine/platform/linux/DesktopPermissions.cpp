/*
 * Answers camera permission from a cached flag, filled at construction and refreshed by each
 * camera request. Queries read only that flag, so a device plugged in later shows up after the
 * next request; other permissions are never granted.
 */
#include "engine/platform/linux/DesktopPermissions.h"

#include <cstdlib>
#include <unistd.h>

namespace engine
{

namespace
{

/// The desktop's answer for the camera: the environment's setting, else whether a camera device exists.
bool desktopCameraAllowed()
{
    if (const char* setting = std::getenv("RAVLO_CAMERA_PERMISSION"))
    {
        if (std::string_view(setting) == "grant")
            return true;
        if (std::string_view(setting) == "deny")
            return false;
    }
    // Any other setting, such as "yes", also ends here. F_OK tests only that the path exists, not
    // that it can be opened.
    return ::access("/dev/video0", F_OK) == 0;
}

class DesktopPermissions final : public Permissions
{
  public:
    bool granted(const std::string& permission) const override
    {
        return permission == kCameraPermission && camera_;
    }
    void request(const std::string& permission) override
    {
        if (permission == kCameraPermission)
            camera_ = desktopCameraAllowed();
    }

  private:
    bool camera_ = desktopCameraAllowed();
};

} // namespace

std::unique_ptr<Permissions> createDesktopPermissions()
{
    return std::make_unique<DesktopPermissions>();
}

} // namespace engine
