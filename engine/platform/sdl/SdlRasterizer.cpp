// SDL_image keeps its SVG rasteriser's state per call, and SDL's error text is per thread, so the
// rasterizer may be used from several threads at once.
#include "engine/platform/sdl/SdlRasterizer.h"

#include "engine/platform/sdl/SdlPictures.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine
{

namespace
{

Image imageOrError(SDL_Surface* surface, std::string& error)
{
    Image image = sdl::takeImage(surface);
    if (image.empty())
        error = SDL_GetError();
    return image;
}

class SdlRasterizer final : public Rasterizer
{
  public:
    Image rasteriseSvg(const std::string& svgText, int width, int height, std::string& error) const override
    {
        return imageOrError(sdl::rasteriseSvg(svgText, width, height), error);
    }

    Image decode(const std::string& bytes, std::string& error) const override
    {
        SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
        return imageOrError(source ? IMG_Load_RW(source, 1) : nullptr, error);
    }

    std::string version() const override { return sdl::rasteriserVersion(); }

    // SDL frees a thread's error text when one of its own threads ends, never for a std::thread.
    void endThread() const override { SDL_TLSCleanup(); }
};

} // namespace

std::shared_ptr<const Rasterizer> createSdlRasterizer()
{
    return std::make_shared<SdlRasterizer>();
}

} // namespace engine
