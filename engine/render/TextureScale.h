// The size of the texture the renderer makes for a sprite: a vector sprite is rasterised at a scale of
// its source size, rounded to a 1/64 step (tiny size changes keep the textures) and limited to the
// renderer's largest picture (kept in tiles beyond the device's largest texture); a pixel picture is
// uploaded at its own size.
#pragma once

#include "engine/core/World.h"
#include "engine/render/Sprite.h"

namespace engine
{

/// Raster scales are rounded to this step.
inline constexpr float kTextureScaleStep = 1.0f / 64;

/// The texture scale for a raster scale (texture pixels per source pixel): 1 for pixel pictures.
float textureScale(const Sprite& sprite, float rasterScale, int largestSide);
/// A source length in texture pixels at a texture scale (at least 1).
int rasterLength(int sourceLength, float scale);
/// The sprite's texture size at a screen's pixels per world unit.
Screen textureSize(const Sprite& sprite, float screenPixelsPerUnit, int largestSide);

} // namespace engine
