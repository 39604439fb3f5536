// A picture larger than the device's largest texture (the background of a 4K screen is 5184 pixels
// wide) is kept as a grid of textures, tiles of at most that size cut from it at whole pixels, rather
// than rasterised smaller and scaled up on every frame. Devices never see a tiled texture: the
// renderer splits each quad that shows one into a quad per tile (placePicture) before drawing, so an
// upright picture drawn at its own size stays a plain copy of each tile.
#pragma once

#include "engine/core/Image.h"
#include "engine/render/RenderDevice.h"

#include <memory>
#include <vector>

namespace engine
{

/// A picture kept as tiles; owns their textures.
class TiledTexture final : public Texture
{
  public:
    struct Tile
    {
        /// The tile's part of the picture, in pixels from its top-left.
        PixelRect area;
        std::unique_ptr<Texture> texture;
    };

    /// A picture of width × height pixels made of `tiles`, which cover it without overlapping.
    TiledTexture(int width, int height, std::vector<Tile> tiles);

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<Tile>& tiles() const { return tiles_; }

  private:
    int width_, height_;
    std::vector<Tile> tiles_;
};

/// True when a picture part `own` pixels long drawn `drawn` pixels long is copied at its own size (within
/// half a pixel, or half a percent of a long side), as devices copy it.
bool drawnAtOwnSize(float drawn, float own);
/// A texture of the image on the device: one texture when it fits the device's largest texture, else a
/// TiledTexture whose tiles do (each tile takes `alpha` on its own, so with Detect the opaque tiles of
/// a partly transparent picture are opaque); null, with the device's lastError, when one cannot be made.
std::unique_ptr<Texture> makePicture(RenderDevice& device, const Image& image, TextureAlpha alpha);
/// A picture of width × height pixels that `write` writes (see RenderDevice::makeTextureWritten): one
/// texture it writes into when it fits the device's largest texture, else tiles of the image it wrote;
/// null when `write` fails or a texture cannot be made.
std::unique_ptr<Texture> makePictureWritten(RenderDevice& device, int width, int height, TextureAlpha alpha,
                                            const PixelWriter& write);
/// Replaces the pixels of a picture made by makePicture (with TextureAlpha::Keep) by an image of its size.
void updatePicture(RenderDevice& device, Texture& picture, const Image& image);
/// Appends the quad to `quads`; a quad showing a tiled texture becomes one quad per tile it shows. An
/// upright one drawn at the size of the picture's pixels it shows is first put at whole pixels (as a
/// device puts a plain copy), so that its tiles meet without a seam and each is a plain copy too.
void placePicture(const TexturedQuad& quad, std::vector<TexturedQuad>& quads);

} // namespace engine
