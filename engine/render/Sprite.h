// Sprites: pictures loaded by resource name from data/sprites (SVG or PNG) and pictures made from
// images in memory. 100 source pixels (SVG user units) make one world unit. The renderer rasterises an
// SVG once per screen scale, so sprites stay sharp on any screen; the source size never changes. An SVG
// is not rasterised at source size until someone asks for its source picture (outlines, tests): loading
// reads only its size, and drawing never needs it.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/Math.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine
{

class World;

/// A picture; shared by every renderer that shows it; lives while anything holds it.
class Sprite
{
  public:
    /// Source pixels (SVG user units) per world unit.
    static constexpr float kPixelsPerUnit = 100;

    /// The resource name ("bg1"), or a made-up name for pictures made in memory.
    const std::string& name() const { return name_; }
    /// Size of the picture in source pixels (the rectangle used).
    Vec2 sourceSize() const { return {rect_.width, rect_.height}; }
    /// Size in world units at scale 1.
    Vec2 worldSize() const { return sourceSize() * (1.0f / pixelsPerUnit_); }
    /// Pivot as a fraction of the size from the bottom-left (0.5, 0.5 is the centre).
    Vec2 pivot() const { return pivot_; }
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    /// The rectangle of the source picture used, in source pixels, origin bottom-left.
    Rect rect() const { return rect_; }
    /// Size of the whole source picture in pixels (SVG user units), known without rasterising it.
    int sourceWidth() const { return width_; }
    int sourceHeight() const { return height_; }
    /// The picture rasterised at source size (1 pixel per source unit), for outlines and tests; an SVG
    /// is rasterised on the first call (empty when that fails).
    const Image& sourceImage() const;
    /// True for SVG sources (re-rasterised per screen scale).
    bool isVector() const { return !svgText_.empty(); }
    const std::string& svgText() const { return svgText_; }
    /// Bumped when the picture changes (a live image); renderers re-upload.
    long version() const { return version_; }

    /// Renderer-owned cached textures; opaque outside the renderer.
    mutable std::shared_ptr<void> textureCache;

    /// Without a source image but with SVG text, the source picture is the whole rectangle, rasterised
    /// from the text when first asked for.
    Sprite(std::string name, std::shared_ptr<const Image> source, Rect rect, Vec2 pivot, float pixelsPerUnit,
           std::string svgText = {});
    /// Replaces the picture (live camera images); same size not required.
    void replaceImage(std::shared_ptr<const Image> source);
    /// A live picture (a camera's frames, replaced many times a second) may be drawn one picture late
    /// while the renderer scales the next one to its drawn size on a thread.
    void setLive(bool live) { live_ = live; }
    bool isLive() const { return live_; }

  private:
    std::string name_;
    mutable std::shared_ptr<const Image> source_;
    int width_ = 0;
    int height_ = 0;
    Rect rect_;
    Vec2 pivot_;
    float pixelsPerUnit_;
    std::string svgText_;
    long version_ = 0;
    bool live_ = false;
};

using SpriteRef = std::shared_ptr<const Sprite>;

/// Largest sprite file read, in bytes (the largest shipped picture is under 150 KiB).
constexpr std::uintmax_t kMaxSpriteFileBytes = 8u << 20;
/// Largest sprite at its own size, in pixels (the largest shipped picture is 2400 × 1000): a small file
/// can claim a picture of gigabytes.
constexpr std::int64_t kMaxSpritePixels = 4096 * 4096;

/// Loads (or returns the cached) sprite of a resource name; null with an error line naming it when the
/// resource is missing, not a regular file, larger than kMaxSpriteFileBytes or kMaxSpritePixels,
/// unreadable, or an SVG cut short (no closing tag).
SpriteRef loadSprite(const std::string& name);
/// The sprite of a resource name read anew, bypassing the cache (loadSprite's errors); safe on any thread.
SpriteRef readSpriteResource(const std::string& name);
/// The cached sprite of this sprite's name, or this sprite, cached now when there was none (non-null).
SpriteRef cacheSprite(SpriteRef sprite);
/// A sprite made from an image in memory, over a rectangle (source pixels, origin bottom-left) with a
/// pivot (fraction of the rectangle).
SpriteRef spriteFromImage(const std::string& name, std::shared_ptr<const Image> image, Rect rect, Vec2 pivot,
                          float pixelsPerUnit = Sprite::kPixelsPerUnit);
/// Forgets cached sprites nobody holds and frees them now.
void releaseUnusedSprites();
/// Forgets cached sprites nobody holds (scene loads) and keeps them for freeRetiredSprites: freeing the
/// last scene's pictures and textures takes about 10 ms, too much for the frame that loads a scene.
void retireUnusedSprites();
/// Frees retired sprites for about `budgetMs` milliseconds, at least one; returns how many are left
/// (the renderer calls it once a frame).
size_t freeRetiredSprites(double budgetMs);

} // namespace engine
