// The local wall-clock time (photos are named by it): the system's (platform/linux), or one set by a
// scenario (headless).
#pragma once

#include "engine/core/Service.h"

#include <ctime>

namespace engine
{

/// Local time of day and date.
class Clock : public Service
{
  public:
    virtual std::tm localTime() const = 0;
};

/// The calendar fields of a point in time in the local time zone.
std::tm localTimeOf(std::time_t time);

} // namespace engine
