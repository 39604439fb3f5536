// Random whole numbers for game rules; seedable so tests and scenarios repeat.
#pragma once

#include <cstdint>
#include <random>

namespace engine
{

/// A seedable source of random whole numbers.
class Random
{
  public:
    /// A number from minInclusive to maxExclusive - 1, each equally likely (minInclusive when the
    /// range is empty).
    int range(int minInclusive, int maxExclusive)
    {
        if (maxExclusive <= minInclusive)
            return minInclusive;
        return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(engine_);
    }
    void seed(std::uint64_t seed) { engine_.seed(seed); }

  private:
    std::mt19937_64 engine_{std::random_device{}()};
};

} // namespace engine
