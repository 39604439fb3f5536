/*
 * Computes frame start times; the waiting is left to the caller.
 */
#include "engine/core/FramePacer.h"

#include <algorithm>

namespace engine
{

FramePacer::Clock::time_point FramePacer::nextStart(Clock::time_point now)
{
    // With a 16 ms period and last start 100, now 110 gives 116 and now 130 gives 130.
    lastStart_ = std::max(lastStart_ + period_, now);
    return lastStart_;
}

FramePacer::Clock::duration refreshPeriod(int hz)
{
    using namespace std::chrono;
    return duration_cast<FramePacer::Clock::duration>(duration<double>(1.0 / (hz > 0 ? hz : 60)));
}

} // namespace engine
