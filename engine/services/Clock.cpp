/*
 * Uses localtime_r, which fills the caller's struct, not a shared one.
 */
#include "engine/services/Clock.h"

namespace engine
{

std::tm localTimeOf(std::time_t time)
{
    std::tm local{};
    localtime_r(&time, &local);
    return local;
}

} // namespace engine
