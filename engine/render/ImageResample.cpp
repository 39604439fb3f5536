// Two channels at a time: a pixel's bytes split into 0x00BB00RR and 0x00AA00GG, each weighted by an
// 8-bit fraction without the halves running into each other.
#include "engine/render/ImageResample.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine
{

namespace
{

/// Where a destination column or row samples its source: two neighbours and the far one's weight
/// (0..256).
struct Tap
{
    int near = 0, far = 0;
    std::uint32_t weight = 0;
};

std::vector<Tap> tapsFor(int sourceLength, int length)
{
    std::vector<Tap> taps(static_cast<size_t>(length));
    const double step = static_cast<double>(sourceLength) / length;
    for (int i = 0; i < length; ++i)
    {
        double at = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(sourceLength - 1));
        int near = static_cast<int>(at);
        taps[static_cast<size_t>(i)] = {near, std::min(near + 1, sourceLength - 1),
                                        static_cast<std::uint32_t>((at - near) * 256 + 0.5)};
    }
    return taps;
}

constexpr std::uint32_t kLowBytes = 0x00FF00FF;

/// a and b mixed, b weighing w of 256, on both halves of 0x00XX00YY words at once.
std::uint32_t mixHalves(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    return ((a * (256 - w) + b * w) >> 8) & kLowBytes;
}

std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t w)
{
    return mixHalves(a & kLowBytes, b & kLowBytes, w) |
           mixHalves((a >> 8) & kLowBytes, (b >> 8) & kLowBytes, w) << 8;
}

} // namespace

Image resampled(const Image& source, int width, int height)
{
    assert(!source.empty() && width > 0 && height > 0);
    Image out;
    out.width = width;
    out.height = height;
    out.rgba.resize(Image::byteCount(width, height));
    const std::vector<Tap> columns = tapsFor(source.width, width);
    const std::vector<Tap> rows = tapsFor(source.height, height);
    std::vector<std::uint32_t> upper(static_cast<size_t>(width)), lower(static_cast<size_t>(width));
    auto sampleRow = [&](int y, std::vector<std::uint32_t>& into)
    {
        const std::uint8_t* row = source.pixel(0, y);
        for (int x = 0; x < width; ++x)
        {
            const Tap& tap = columns[static_cast<size_t>(x)];
            std::uint32_t a, b;
            std::memcpy(&a, row + tap.near * 4, 4);
            std::memcpy(&b, row + tap.far * 4, 4);
            into[static_cast<size_t>(x)] = mix(a, b, tap.weight);
        }
    };
    int upperRow = -1, lowerRow = -1;
    for (int y = 0; y < height; ++y)
    {
        const Tap& tap = rows[static_cast<size_t>(y)];
        if (upperRow != tap.near)
        {
            if (lowerRow == tap.near)
                std::swap(upper, lower), std::swap(upperRow, lowerRow);
            else
                sampleRow(tap.near, upper), upperRow = tap.near;
        }
        if (lowerRow != tap.far)
            sampleRow(tap.far, lower), lowerRow = tap.far;
        std::uint8_t* target = out.pixel(0, y);
        for (int x = 0; x < width; ++x)
        {
            std::uint32_t p = mix(upper[static_cast<size_t>(x)], lower[static_cast<size_t>(x)], tap.weight);
            std::memcpy(target + x * 4, &p, 4);
        }
    }
    return out;
}

} // namespace engine
