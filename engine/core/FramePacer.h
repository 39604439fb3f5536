// Frame pacing for a renderer that shows a frame at once instead of waiting for the display (SDL's
// software renderer ignores vsync): frames start one period apart. A frame that runs late starts the
// next one at once and the beat goes on from there, so late frames never bring a burst of quick ones.
#pragma once

#include <chrono>

namespace engine
{

/// Spaces frame starts one period apart on a steady clock. The caller reads the clock and waits.
class FramePacer
{
  public:
    using Clock = std::chrono::steady_clock;

    /// `period`: the time between frame starts (the display's refresh period; zero paces nothing);
    /// `firstStart`: when the first frame started.
    FramePacer(Clock::duration period, Clock::time_point firstStart) : period_(period), lastStart_(firstStart)
    {
    }

    /// When the next frame should start, given `now`, the end of the frame just made: one period after
    /// the last start, or `now` when that has passed already. Counts as that next frame's start.
    Clock::time_point nextStart(Clock::time_point now);

    Clock::duration period() const { return period_; }

  private:
    Clock::duration period_;
    Clock::time_point lastStart_;
};

/// The period of a display refreshing `hz` times a second; 60 Hz when the display reports no rate.
FramePacer::Clock::duration refreshPeriod(int hz);

} // namespace engine
