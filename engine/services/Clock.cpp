#include "engine/services/Clock.h"

#include <cmath>

namespace engine
{

namespace
{

std::tm localTimeOf(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

class SystemClock : public Clock
{
  public:
    std::tm localTime() const override { return localTimeOf(std::time(nullptr)); }
};

} // namespace

std::unique_ptr<Clock> createSystemClock()
{
    return std::make_unique<SystemClock>();
}

void ScriptedClock::set(const std::tm& local)
{
    std::tm copy = local;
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
