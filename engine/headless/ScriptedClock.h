// The scenario's clock: it shows a set local time that runs on with the game time.
#pragma once

#include "engine/services/Clock.h"

namespace engine
{

/// A clock that shows a set time, advanced by the game time that passes after setting it; the system
/// time until it is set.
class ScriptedClock : public Clock
{
  public:
    /// gameTime: the world's game clock in seconds (World::clock()); must outlive the clock.
    explicit ScriptedClock(const double* gameTime) : gameTime_(gameTime) {}
    /// Sets the local time (fields as in std::tm).
    void set(const std::tm& local);
    std::tm localTime() const override;

  private:
    const double* gameTime_;
    std::time_t base_ = 0;
    double setAt_ = 0;
    bool isSet_ = false;
};

} // namespace engine
