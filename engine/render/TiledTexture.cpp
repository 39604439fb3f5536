// Tiles are cut at multiples of the device's largest texture side from the picture's top-left, so the
// last column and row are narrower. A quad over a tiled picture is split in its texture coordinates:
// each tile's share of the quad's coordinates is mapped back to the screen through the quad's corners
// (exact for the rectangles and parallelograms the renderer draws), and the tile gets the matching
// share of its own coordinates. Tiles the quad does not show are left out. The cuts between the tiles of
// an upright quad fall on whole pixels, so that tiles drawn scaled (a picture growing, or until the one
// for its drawn size is made) meet without a gap.
#include "engine/render/TiledTexture.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

namespace engine
{

namespace
{

Image cropped(const Image& image, PixelRect area)
{
    Image part;
    part.width = area.width;
    part.height = area.height;
    part.rgba.resize(part.byteCount());
    const size_t row = Image::byteCount(area.width, 1);
    for (int y = 0; y < area.height; ++y)
        std::memcpy(part.pixel(0, y), image.pixel(area.x, area.y + y), row);
    return part;
}

bool isUpright(const TexturedQuad& quad)
{
    const Vec2 along = quad.corners[1] - quad.corners[0], up = quad.corners[3] - quad.corners[0];
    return std::abs(along.y) <= 0.01f && std::abs(up.x) <= 0.01f;
}

/// The quad moved to whole pixels when it is upright and drawn at the size of the picture's pixels it
/// shows (a device's plain copy); otherwise the quad as it is.
TexturedQuad onWholePixels(const TexturedQuad& quad, float pictureWidth, float pictureHeight)
{
    const Vec2 along = quad.corners[1] - quad.corners[0], up = quad.corners[3] - quad.corners[0];
    const float drawnWidth = std::abs(along.x), drawnHeight = std::abs(up.y);
    const float ownWidth = std::abs(quad.uv[1].x - quad.uv[0].x) * pictureWidth;
    const float ownHeight = std::abs(quad.uv[0].y - quad.uv[3].y) * pictureHeight;
    if (!isUpright(quad) || !drawnAtOwnSize(drawnWidth, ownWidth) || !drawnAtOwnSize(drawnHeight, ownHeight))
        return quad;
    float left = quad.corners[0].x, top = quad.corners[0].y;
    for (const Vec2& corner : quad.corners)
    {
        left = std::min(left, corner.x);
        top = std::min(top, corner.y);
    }
    const float x0 = std::round(left + (drawnWidth - std::round(ownWidth)) / 2);
    const float y0 = std::round(top + (drawnHeight - std::round(ownHeight)) / 2);
    TexturedQuad placed = quad;
    for (Vec2& corner : placed.corners)
        corner = {x0 + (corner.x > left + drawnWidth / 2 ? std::round(ownWidth) : 0),
                  y0 + (corner.y > top + drawnHeight / 2 ? std::round(ownHeight) : 0)};
    return placed;
}

} // namespace

TiledTexture::TiledTexture(int width, int height, std::vector<Tile> tiles)
    : Texture(
          std::all_of(tiles.begin(), tiles.end(), [](const Tile& tile) { return tile.texture->opaque(); })),
      width_(width), height_(height), tiles_(std::move(tiles))
{
}

bool drawnAtOwnSize(float drawn, float own)
{
    return std::abs(drawn - own) <= std::max(0.5f, 0.005f * drawn);
}

std::unique_ptr<Texture> makePicture(RenderDevice& device, const Image& image, TextureAlpha alpha)
{
    const int limit = device.maxTextureSize();
    if (image.width <= limit && image.height <= limit)
        return device.makeTexture(image, alpha);
    std::vector<TiledTexture::Tile> tiles;
    for (int y = 0; y < image.height; y += limit)
        for (int x = 0; x < image.width; x += limit)
        {
            PixelRect area{x, y, std::min(limit, image.width - x), std::min(limit, image.height - y)};
            std::unique_ptr<Texture> texture = device.makeTexture(cropped(image, area), alpha);
            if (!texture)
                return nullptr;
            tiles.push_back({area, std::move(texture)});
        }
    return std::make_unique<TiledTexture>(image.width, image.height, std::move(tiles));
}

std::unique_ptr<Texture> makePictureWritten(RenderDevice& device, int width, int height, TextureAlpha alpha,
                                            const PixelWriter& write)
{
    const int limit = device.maxTextureSize();
    if (width <= limit && height <= limit)
        return device.makeTextureWritten(width, height, alpha, write);
    Image image = writtenImage(width, height, write);
    return image.empty() ? nullptr : makePicture(device, image, alpha);
}

void updatePicture(RenderDevice& device, Texture& picture, const Image& image)
{
    auto* tiled = dynamic_cast<TiledTexture*>(&picture);
    if (!tiled)
    {
        device.updateTexture(picture, image);
        return;
    }
    assert(image.width == tiled->width() && image.height == tiled->height());
    for (const TiledTexture::Tile& tile : tiled->tiles())
        device.updateTexture(*tile.texture, cropped(image, tile.area));
}

void placePicture(const TexturedQuad& quad, std::vector<TexturedQuad>& quads)
{
    const auto* tiled = dynamic_cast<const TiledTexture*>(quad.texture);
    if (!tiled)
    {
        quads.push_back(quad);
        return;
    }
    const float width = static_cast<float>(tiled->width()), height = static_cast<float>(tiled->height());
    const TexturedQuad whole = onWholePixels(quad, width, height);
    const Vec2 uvMin{std::min(whole.uv[0].x, whole.uv[1].x), std::min(whole.uv[0].y, whole.uv[3].y)};
    const Vec2 uvMax{std::max(whole.uv[0].x, whole.uv[1].x), std::max(whole.uv[0].y, whole.uv[3].y)};
    if (uvMax.x <= uvMin.x || uvMax.y <= uvMin.y)
        return;
    // Screen position of a texture coordinate: from corner 0 along the quad's two sides.
    const Vec2 perU = (whole.corners[1] - whole.corners[0]) * (1 / (whole.uv[1].x - whole.uv[0].x));
    const Vec2 perV = (whole.corners[3] - whole.corners[0]) * (1 / (whole.uv[3].y - whole.uv[0].y));
    const bool upright = isUpright(whole);
    auto at = [&](Vec2 uv)
    { return whole.corners[0] + perU * (uv.x - whole.uv[0].x) + perV * (uv.y - whole.uv[0].y); };
    for (const TiledTexture::Tile& tile : tiled->tiles())
    {
        const Vec2 tileMin{static_cast<float>(tile.area.x) / width, static_cast<float>(tile.area.y) / height};
        const Vec2 tileSize{static_cast<float>(tile.area.width) / width,
                            static_cast<float>(tile.area.height) / height};
        const Vec2 low{std::max(uvMin.x, tileMin.x), std::max(uvMin.y, tileMin.y)};
        const Vec2 high{std::min(uvMax.x, tileMin.x + tileSize.x), std::min(uvMax.y, tileMin.y + tileSize.y)};
        if (high.x <= low.x || high.y <= low.y)
            continue;
        TexturedQuad part = whole;
        part.texture = tile.texture.get();
        for (int i = 0; i < 4; ++i)
        {
            const Vec2 uv{std::clamp(whole.uv[i].x, low.x, high.x), std::clamp(whole.uv[i].y, low.y, high.y)};
            part.corners[i] = at(uv);
            if (upright && uv.x != whole.uv[i].x)
                part.corners[i].x = std::round(part.corners[i].x);
            if (upright && uv.y != whole.uv[i].y)
                part.corners[i].y = std::round(part.corners[i].y);
            part.uv[i] = {(uv.x - tileMin.x) / tileSize.x, (uv.y - tileMin.y) / tileSize.y};
        }
        quads.push_back(part);
    }
}

} // namespace engine
