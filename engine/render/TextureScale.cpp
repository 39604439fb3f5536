/*
 * Picks a sprite's texture size from the screen's scale; both sides share one scale, so the aspect
 * holds up to rounding.
 */
#include "engine/render/TextureScale.h"

#include <algorithm>
#include <cmath>

namespace engine
{

float textureScale(const Sprite& sprite, float rasterScale, int largestSide)
{
    if (!sprite.isVector())
        return 1;
    float largest = static_cast<float>(std::max(sprite.sourceWidth(), sprite.sourceHeight()));
    // A raster scale of 1.51 becomes 97/64; the lower bound stops tiny scales rounding to 0.
    float scale =
        std::max(kTextureScaleStep, std::round(rasterScale / kTextureScaleStep) * kTextureScaleStep);
    // Limited after rounding, so a capped scale need not be a multiple of the step.
    return std::min(scale, static_cast<float>(largestSide) / largest);
}

int rasterLength(int sourceLength, float scale)
{
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(sourceLength) * scale)));
}

Screen textureSize(const Sprite& sprite, float screenPixelsPerUnit, int largestSide)
{
    if (!sprite.isVector())
        return {sprite.sourceWidth(), sprite.sourceHeight()};
    float scale = textureScale(sprite, screenPixelsPerUnit / sprite.pixelsPerUnit(), largestSide);
    return {rasterLength(sprite.sourceWidth(), scale), rasterLength(sprite.sourceHeight(), scale)};
}

} // namespace engine
