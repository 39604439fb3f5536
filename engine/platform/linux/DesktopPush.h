// The desktop's push client: there is no cloud client on the desktop.
#pragma once

#include "engine/services/Push.h"

#include <memory>

namespace engine
{

/// Desktop: no cloud client; the check completes at the next frame with status 1, "unavailable".
std::unique_ptr<PushClient> createDesktopPush();

} // namespace engine
