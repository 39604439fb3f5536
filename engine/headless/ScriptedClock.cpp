/*
 * Computes local time as a set base plus whole elapsed game seconds.
 */
#include "engine/headless/ScriptedClock.h"

#include <cmath>

namespace engine
{

void ScriptedClock::set(const std::tm& local)
{
    std::tm copy = local;
    // Negative makes mktime work out daylight saving for that date itself, ignoring the caller's
    // flag.
    copy.tm_isdst = -1;
    base_ = std::mktime(&copy);
    setAt_ = gameTime_ ? *gameTime_ : 0.0;
    isSet_ = true;
}

std::tm ScriptedClock::localTime() const
{
    if (!isSet_)
        return localTimeOf(std::time(nullptr));
    const double elapsed = (gameTime_ ? *gameTime_ : 0.0) - setAt_;
    return localTimeOf(base_ + static_cast<std::time_t>(std::floor(elapsed)));
}

} // namespace engine
