// Quads hidden wholly behind an opaque quad drawn after them change no pixel of the frame, so they are
// left out before the frame is drawn: neither their drawing nor their changes (a picture swaying behind
// a full-screen camera picture or loading screen) cost anything.
#pragma once

#include "engine/render/RenderDevice.h"

#include <optional>
#include <span>
#include <vector>

namespace engine
{

/// The pixels (game pixels from the top-left) that a quad surely paints over with opaque pixels on the
/// device in a game part of `game` pixels: its drawn rectangle within its clip and the game's part when
/// it is upright (not turned or mirrored), drawn at full alpha and its texture opaque (short of its far
/// edges unless it is a plain blit, whose edges fall on whole pixels); none otherwise.
std::optional<PixelRect> opaqueCover(const TexturedQuad& quad, const RenderDevice& device, Screen game);

/// The quads without those that opaque quads drawn after them hide wholly (everything they can reach in
/// a game part of `game` pixels), in their order; a plain blit (RenderDevice::cutsCleanly) that they hide
/// but for a quarter of its reach or less becomes up to four pieces clipped to the parts left.
std::vector<TexturedQuad> withoutHidden(std::span<const TexturedQuad> quads, const RenderDevice& device,
                                        Screen game);

} // namespace engine
