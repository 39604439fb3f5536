// Internal to the engine's SDL backends (never included by public headers): SVG rasterising and the
// conversion of SDL surfaces into engine images, shared by the SDL backends that read pictures.
#pragma once

#include "engine/core/Image.h"

#include <SDL.h>

#include <string>

namespace engine::sdl
{

/// Rasterises SVG text at width × height pixels; null on failure. The caller frees the surface.
SDL_Surface* rasteriseSvg(const std::string& svgText, int width, int height);

/// The rasteriser's name and the version of it this process runs ("SDL_image 2.6.3").
std::string rasteriserVersion();

/// The surface's pixels as an RGBA image (empty when it cannot be converted); frees the surface.
Image takeImage(SDL_Surface* surface);

} // namespace engine::sdl
