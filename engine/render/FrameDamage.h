// What changed between two frames: the areas of the game's part whose pixels differ when a frame draws
// another list of quads over the same background, for a device that keeps its frame to redraw only
// those. Each frame's quads are kept as drawn, with their textures' pixel ids, to compare with the next.
#pragma once

#include "engine/render/RenderDevice.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace engine
{

/// A quad as a frame drew it: the quad as the device draws it (RenderDevice::drawnAs) and its
/// texture's pixelsId then.
struct DrawnQuad
{
    TexturedQuad quad;
    std::uint64_t pixels = 0;
    friend bool operator==(const DrawnQuad&, const DrawnQuad&) = default;
};

/// The quads as the device draws them, with their textures' pixel ids now.
std::vector<DrawnQuad> drawnQuads(std::span<const TexturedQuad> quads, const RenderDevice& device);

/// The pixels a quad can touch inside a game part of `game` pixels (its corners' box, a few pixels wider
/// for filtering and turning, within its clip); empty when none.
PixelRect reachOf(const TexturedQuad& quad, Screen game);

/// True when the rectangles share a pixel.
bool overlaps(PixelRect a, PixelRect b);

/// The areas (game pixels from the top-left, disjoint) outside which a frame drawing `after` gives the
/// pixels a frame drawing `before` gave, over the same background in a game part of `game` pixels.
/// Every quad of `after` for which `cutsCleanly` is false lies wholly inside an area it touches, so
/// redrawing the areas one by one gives the pixels of the whole frame drawn anew. None when nothing
/// changed.
std::vector<PixelRect> damagedAreas(std::span<const DrawnQuad> before, std::span<const DrawnQuad> after,
                                    Screen game, const std::function<bool(const TexturedQuad&)>& cutsCleanly);

} // namespace engine
