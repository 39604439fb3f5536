// Showing a frame's quads on a device: drawn whole, or, when the device kept the last frame, redrawn
// only in the areas where the two frames differ (FrameDamage) and shown there; nothing is drawn or shown
// when nothing differs. A frame is drawn whole when it is the first, when the device lost its frame
// (the window was exposed, resized, ...), when the game's part or the background changed, when asked,
// and when the damage covers more than half of the game's part.
#pragma once

#include "engine/render/FrameDamage.h"
#include "engine/render/RenderDevice.h"

#include <span>
#include <vector>

namespace engine
{

/// Remembers what a device shows, to redraw only what changes; one per device.
class FramePresenter
{
  public:
    /// Draws and shows a frame of the quads over the background in the device's `game` part (frame
    /// pixels); returns the game pixels redrawn (0 when the device still shows this frame).
    long long show(RenderDevice& device, PixelRect game, Color background,
                   std::span<const TexturedQuad> quads);
    /// The next frame is drawn whole.
    void redrawWhole() { whole_ = true; }

  private:
    PixelRect game_;
    Color8 background_;
    std::vector<DrawnQuad> quads_;
    bool whole_ = true;
};

} // namespace engine
