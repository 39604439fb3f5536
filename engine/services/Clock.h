// The local wall-clock time (photos are named by it); real, or set by a scenario.
#pragma once

#include <ctime>
#include <memory>

namespace engine
{

/// Local time of day and date.
class Clock
{
  public:
    virtual ~Clock() = default;
    virtual std::tm localTime() const = 0;
};

/// The system clock.
std::unique_ptr<Clock> createSystemClock();

/// A clock that shows a set time, advanced by the game time that passes after setting it.
class ScriptedClock : public Clock
{
  public:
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
