// SDL_image as the engine's rasterizer: SVG text drawn at a size, PNG, JPEG and SVG files decoded.
#pragma once

#include "engine/render/Rasterizer.h"

#include <memory>

namespace engine
{

/// The SDL_image rasterizer.
std::shared_ptr<const Rasterizer> createSdlRasterizer();

} // namespace engine
