/*
 * Shrinks by averaging blocks: each target pixel takes the mean of its own block of source pixels,
 * and integer division places the block edges so that neighbouring blocks meet without gap or
 * overlap.
 */
#include "engine/render/ImageFit.h"

#include <algorithm>
#include <cmath>

namespace engine
{

Image shrunkToFit(const Image& image, int maxWidth, int maxHeight)
{
    if (image.empty() || maxWidth <= 0 || maxHeight <= 0 ||
        (image.width <= maxWidth && image.height <= maxHeight))
        return image;
    // The tighter side decides: 400 × 100 into 100 × 100 gives min(0.25, 1), so 100 × 25.
    const double scale =
        std::min(static_cast<double>(maxWidth) / image.width, static_cast<double>(maxHeight) / image.height);
    Image out;
    // A very thin picture keeps at least one pixel: a height of 2 scaled by 0.1 would round to 0.
    out.width = std::max(1, static_cast<int>(std::lround(image.width * scale)));
    out.height = std::max(1, static_cast<int>(std::lround(image.height * scale)));
    out.rgba.resize(out.byteCount());
    for (int y = 0; y < out.height; ++y)
    {
        const int y0 = y * image.height / out.height;
        // Five rows shrunk to two give the blocks 0 to 1 and 2 to 4.
        const int y1 = std::max(y0 + 1, (y + 1) * image.height / out.height);
        for (int x = 0; x < out.width; ++x)
        {
            const int x0 = x * image.width / out.width;
            const int x1 = std::max(x0 + 1, (x + 1) * image.width / out.width);
            unsigned sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += image.pixel(sx, sy)[c];
            const auto count = static_cast<unsigned>((x1 - x0) * (y1 - y0));
            // Half the count is added to round to nearest: a sum of 7 over 4 pixels gives 2, not
            // 1.
            for (int c = 0; c < 4; ++c)
                out.pixel(x, y)[c] = static_cast<std::uint8_t>((sum[c] + count / 2) / count);
        }
    }
    return out;
}

} // namespace engine
