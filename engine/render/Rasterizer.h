// Turning picture files into images: SVG text rasterised at a size, and PNG or JPEG bytes decoded. The
// SDL backend (platform/sdl) implements it; the program, the tests and the benchmarks install one
// before loading sprites. Without one every picture fails to load (with an error line) and the game
// plays on without it.
#pragma once

#include "engine/core/Image.h"

#include <memory>
#include <string>

namespace engine
{

/// Makes images from picture data. Safe to call from several threads at once.
class Rasterizer
{
  public:
    virtual ~Rasterizer() = default;
    /// The SVG drawn at width × height pixels; an empty image, with the reason in `error`, on failure.
    virtual Image rasteriseSvg(const std::string& svgText, int width, int height,
                               std::string& error) const = 0;
    /// The picture in a file's bytes (PNG, JPEG, or an SVG at its own size); an empty image, with the
    /// reason in `error`, when they cannot be read.
    virtual Image decode(const std::string& bytes, std::string& error) const = 0;
    /// The rasteriser's name and the version of it this process runs ("SDL_image 2.6.3"): pictures kept
    /// on disk are only used by the version that made them.
    virtual std::string version() const = 0;
    /// Frees what the rasteriser keeps for the calling thread (an error text, say); a thread of our own
    /// that called it calls this last, before it ends.
    virtual void endThread() const {}
};

/// Makes `rasterizer` the one sprites are loaded and rasterised with (null: none). Call before the
/// first sprite is loaded, not while pictures are being made.
void setRasterizer(std::shared_ptr<const Rasterizer> rasterizer);
/// The installed rasterizer (one that fails every call when none is installed); shared with the
/// callers that keep it.
std::shared_ptr<const Rasterizer> rasterizer();

} // namespace engine
