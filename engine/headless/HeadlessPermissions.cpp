/*
 * Answers permission requests on game time: request() books an answer and beginFrame() grants it
 * once that time is reached.
 */
#include "engine/headless/HeadlessPermissions.h"

namespace engine
{

namespace
{

/// Game seconds until a request in Grant mode is answered.
constexpr double kAnswerDelay = 0.5;

} // namespace

bool HeadlessPermissions::granted(const std::string& permission) const
{
    return permission == kCameraPermission && granted_;
}

void HeadlessPermissions::request(const std::string& permission)
{
    ++requests_;
    if (permission != kCameraPermission || granted_ || pending_ || mode_ != Mode::Grant)
        return;
    pending_ = true;
    // Counted from the latest frame's time: asked at 2.0, it is granted by the first frame at 2.5
    // or later.
    answerAt_ = now_ + kAnswerDelay;
}

void HeadlessPermissions::beginFrame(double time)
{
    now_ = time;
    if (pending_ && now_ >= answerAt_)
    {
        pending_ = false;
        granted_ = true;
    }
}

} // namespace engine
