// A picture in memory: 8-bit RGBA pixels, rows from the top.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

/// An RGBA image; width × height × 4 bytes, rows from the top.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    /// Pointer to the pixel at (x, y), y counted from the top.
    std::uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

/// True when every pixel of the image is opaque.
inline bool isOpaque(const Image& image)
{
    std::uint8_t all = 255;
    for (size_t alpha = 3; alpha < image.rgba.size(); alpha += 4)
        all &= image.rgba[alpha];
    return all == 255;
}

} // namespace engine
