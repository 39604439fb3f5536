// The SDL renderer as the engine's render device. On a window the frame is drawn into a target texture
// and copied to the screen, so the drawn frame can still be read after it has been shown; headless
// drawing goes straight into the off-screen surface, which keeps it anyway.
#pragma once

#include "engine/render/RenderDevice.h"

#include <memory>

struct SDL_Renderer;

namespace engine
{

class Window;

/// A render device drawing with the window's SDL renderer; the window owns both and keeps them alive
/// together. Textures made on it die with it, or with `rendererAlive`, whichever goes first. A window
/// that is not headless has its frames drawn into a target texture first, when the renderer can.
std::unique_ptr<RenderDevice> createSdlRenderDevice(SDL_Renderer* renderer, std::weak_ptr<void> rendererAlive,
                                                    const Window& window);

} // namespace engine
