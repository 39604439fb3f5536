/*
 * Draws SVG text into SDL surfaces and copies SDL surfaces into RGBA images, taking ownership of a
 * surface given for conversion so that a loader's result, null included, can be passed straight
 * on.
 */
#include "engine/platform/sdl/SdlPictures.h"

#include <SDL_image.h>

#include <cstring>

namespace engine::sdl
{

SDL_Surface* rasteriseSvg(const std::string& svgText, int width, int height)
{
    SDL_RWops* source = SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size()));
    if (!source)
        return nullptr;
    // Unlike IMG_Load_RW, the sized loader never closes its source.
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(source, width, height);
    SDL_RWclose(source);
    return surface;
}

std::string rasteriserVersion()
{
    const SDL_version* linked = IMG_Linked_Version();
    return "SDL_image " + std::to_string(linked->major) + "." + std::to_string(linked->minor) + "." +
           std::to_string(linked->patch);
}

Image takeImage(SDL_Surface* surface)
{
    Image image;
    if (!surface)
        return image;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    // Freed before the conversion is checked, so the caller's surface is released on failure too.
    SDL_FreeSurface(surface);
    if (!rgba)
        return image;
    image.width = rgba->w;
    image.height = rgba->h;
    image.rgba.resize(Image::byteCount(rgba->w, rgba->h));
    SDL_LockSurface(rgba);
    const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
    // Rows are copied one at a time because SDL may pad them: the pitch can exceed width × 4,
    // while the image's rows follow each other without gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image.pixel(0, y), rows + static_cast<size_t>(y) * static_cast<size_t>(rgba->pitch),
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

} // namespace engine::sdl
