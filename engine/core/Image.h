// A picture in memory: 8-bit RGBA pixels, rows from the top.
#pragma once

#include "engine/core/PixelBytes.h"

#include <cstddef>
#include <cstdint>

namespace engine
{

/// An RGBA image; width × height × 4 bytes, rows from the top.
struct Image
{
    int width = 0;
    int height = 0;
    /// The pixels; `rgba.resize` leaves new bytes unset (see PixelBytes).
    PixelBytes rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    /// Bytes the pixels of a width × height picture take; both sizes at least 0.
    static std::size_t byteCount(int width, int height)
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
    /// Bytes this picture's pixels take by its sizes: what `rgba` holds when the picture is whole.
    std::size_t byteCount() const { return byteCount(width, height); }
    /// Index in `rgba` of the pixel at (x, y), y counted from the top; both inside the picture.
    std::size_t offset(int x, int y) const
    {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
               4;
    }
    /// Pointer to the pixel at (x, y), y counted from the top.
    std::uint8_t* pixel(int x, int y) { return &rgba[offset(x, y)]; }
    const std::uint8_t* pixel(int x, int y) const { return &rgba[offset(x, y)]; }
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
