/*
 * Wraps an image's pixels in a temporary SDL surface and has SDL_image write that as a PNG.
 */
#include "engine/platform/sdl/PngFile.h"

#include "engine/core/Log.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine
{

bool savePng(const Image& image, const std::filesystem::path& path)
{
    if (image.empty())
    {
        log::error("empty picture not written to " + path.string());
        return false;
    }
    // The surface borrows the pixels, so freeing it leaves the image intact. Rows are tightly
    // packed: a width of 100 gives a pitch of 400 bytes.
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    bool written = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (surface)
        SDL_FreeSurface(surface);
    if (!written)
        log::error("picture could not be written to " + path.string() + ": " + SDL_GetError());
    return written;
}

} // namespace engine
