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
    void seed(std::uint64_t seed)
    {
        seed_ = seed;
        engine_.seed(seed);
    }
    /// A source of its own for one purpose, seeded from this source's seed and `purpose`: its numbers
    /// repeat with the seed, and drawing them leaves this source's sequence as it was.
    Random stream(std::uint64_t purpose) const
    {
        Random own;
        own.seed(seed_ ^ (purpose * 0x9E3779B97F4A7C15ull));
        return own;
    }

  private:
    std::uint64_t seed_ = std::random_device{}();
    std::mt19937_64 engine_{seed_};
};

} // namespace engine
