/*
 * Reads the system time anew on every call and converts it through localTimeOf, keeping no state.
 */
#include "engine/platform/linux/SystemClock.h"

namespace engine
{

namespace
{

class SystemClock final : public Clock
{
  public:
    std::tm localTime() const override { return localTimeOf(std::time(nullptr)); }
};

} // namespace

std::unique_ptr<Clock> createSystemClock()
{
    return std::make_unique<SystemClock>();
}

} // namespace engine
