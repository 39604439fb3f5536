/*
 * Answers for the camera permission alone; any other name is refused. The desktop version settles
 * a request at once by looking at the environment and the device again, while the headless one
 * starts a wait that a later update ends.
 */
#include "engine/services/Permissions.h"

#include <cstdlib>
#include <string_view>
#include <unistd.h>

namespace engine
{

namespace
{

constexpr std::string_view cameraPermission = "android.permission.CAMERA";
constexpr double answerDelay = 0.5;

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
    // Also reached when the setting is neither "grant" nor "deny"; F_OK tests only that the device
    // exists.
    return ::access("/dev/video0", F_OK) == 0;
}

class DesktopPermissions : public Permissions
{
  public:
    bool granted(const std::string& permission) const override
    {
        return permission == cameraPermission && camera_;
    }
    void request(const std::string& permission) override
    {
        if (permission == cameraPermission)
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

bool HeadlessPermissions::granted(const std::string& permission) const
{
    return permission == cameraPermission && granted_;
}

void HeadlessPermissions::request(const std::string& permission)
{
    ++requests_;
    // Ignoring a request while one is pending keeps repeated calls from pushing the answer back.
    if (permission != cameraPermission || granted_ || pending_ || mode_ != Mode::Grant)
        return;
    pending_ = true;
    // Counted from the last update: a request after update(10) is granted by the first update at
    // 10.5 or later.
    answerAt_ = now_ + answerDelay;
}

void HeadlessPermissions::update(double now)
{
    now_ = now;
    if (pending_ && now_ >= answerAt_)
    {
        pending_ = false;
        granted_ = true;
    }
}

} // namespace engine
