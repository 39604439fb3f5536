// The real clock: the system's local time.
#pragma once

#include "engine/services/Clock.h"

#include <memory>

namespace engine
{

/// The system clock.
std::unique_ptr<Clock> createSystemClock();

} // namespace engine
