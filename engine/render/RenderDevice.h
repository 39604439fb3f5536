// What the renderer needs of a graphics device: textures made from images, a frame cleared to a
// colour, textured quads drawn into it, the drawn pixels read back, and the frame shown. A device that
// keeps its frame between frames (a software renderer's window surface, an off-screen picture) also
// redraws and shows only some areas of it. The SDL backend (platform/sdl) implements it for a window
// and for headless runs' off-screen picture.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace engine
{

/// A rectangle of drawable pixels, origin at the top-left.
struct PixelRect
{
    int x = 0, y = 0;
    int width = 0, height = 0;
    friend bool operator==(PixelRect, PixelRect) = default;
};

/// A texture on a device; destroying it frees it on the device, unless the device has gone first.
class Texture
{
  public:
    virtual ~Texture() = default;
    /// A number no other texture's pixels have had: new for each texture and each time its pixels are
    /// replaced, so that a frame can tell a texture's old pixels (or a freed texture's) from its new ones.
    std::uint64_t pixelsId() const { return pixelsId_; }
    /// Gives the texture a new pixelsId; devices call it when they replace its pixels.
    void pixelsReplaced() { pixelsId_ = nextPixelsId(); }
    /// True when every pixel of the texture is fully opaque, whatever its pixels are replaced by (a
    /// texture kept without alpha), so that a quad drawn with it at full alpha hides what lies under it.
    bool opaque() const { return opaque_; }

  protected:
    Texture() = default;
    explicit Texture(bool opaque) : opaque_(opaque) {}

  private:
    static std::uint64_t nextPixelsId()
    {
        static std::atomic<std::uint64_t> next{0};
        return ++next;
    }
    std::uint64_t pixelsId_ = nextPixelsId();
    bool opaque_ = false;
};

/// How a texture made from an image keeps its alpha.
enum class TextureAlpha
{
    /// Opaque pictures get a format without alpha (faded faster by software devices).
    Detect,
    /// The picture is known to be opaque.
    Opaque,
    /// Always a format with alpha (pictures updated in place later).
    Keep
};

/// Writes a picture's RGBA bytes into the span it is given (all of them); false when it cannot.
using PixelWriter = std::function<bool(std::span<std::uint8_t> rgba)>;

/// An image of width × height pixels that `write` wrote; an empty one when it could not.
inline Image writtenImage(int width, int height, const PixelWriter& write)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(image.byteCount());
    return write(image.rgba) ? image : Image{};
}

/// An 8-bit colour.
struct Color8
{
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    friend bool operator==(Color8, Color8) = default;
};

/// One quad to draw: corners in the game's pixels from its top-left (bottom-left, bottom-right,
/// top-right, top-left of the picture), texture coordinates (0..1, from the texture's top-left) and a
/// colour that tints and fades it. Drawn blended and sampled linearly, and only inside `clip` when set
/// (game pixels from the top-left).
struct TexturedQuad
{
    const Texture* texture = nullptr;
    Vec2 corners[4];
    Vec2 uv[4];
    Color8 color;
    std::optional<PixelRect> clip;
    friend bool operator==(const TexturedQuad&, const TexturedQuad&) = default;
};

/// A graphics device the renderer draws on; owned by the window (or whatever made it).
class RenderDevice
{
  public:
    virtual ~RenderDevice() = default;

    /// Size of the whole frame in pixels.
    virtual Screen frameSize() const = 0;
    /// The game's part of the frame (the rest stays black).
    virtual PixelRect viewport() const = 0;
    /// Largest texture side in pixels.
    virtual int maxTextureSize() const = 0;
    /// Alive exactly as long as the device's textures can be used.
    virtual std::weak_ptr<void> lifetime() const = 0;
    /// The reason of the last failure, for error lines.
    virtual std::string lastError() const = 0;

    /// A texture of the image's pixels; null when the device cannot make it.
    virtual std::unique_ptr<Texture> makeTexture(const Image& image, TextureAlpha alpha) = 0;
    /// A texture of width × height pixels whose RGBA bytes (rows packed, width × height × 4 bytes) `write`
    /// puts into the span it is given, straight into the texture's memory where the device can (a
    /// picture read from a file needs no copy of its own then); null when the device cannot make it or
    /// `write` returns false.
    virtual std::unique_ptr<Texture> makeTextureWritten(int width, int height, TextureAlpha alpha,
                                                        const PixelWriter& write)
    {
        Image image = writtenImage(width, height, write);
        return image.empty() ? nullptr : makeTexture(image, alpha);
    }
    /// Replaces a texture's pixels by an image of its size (one made with TextureAlpha::Keep).
    virtual void updateTexture(Texture& texture, const Image& image) = 0;

    /// Starts a frame: clears the whole frame, around the game's part (`game`, in frame pixels) too, to
    /// the background; later drawing and reading are in the game's part, origin at its top-left.
    virtual void beginFrame(PixelRect game, Color background) = 0;
    /// Draws the quads in order, each inside its clip.
    virtual void drawQuads(std::span<const TexturedQuad> quads) = 0;
    /// Shows the frame; its pixels stay readable until the next frame begins.
    virtual void present() = 0;
    /// Makes ahead, between frames, what drawing these quads needs besides their textures (a turned
    /// picture, on a software renderer), so that the next frame drawing them as they are does not.
    virtual void prepareQuads(std::span<const TexturedQuad> /*quads*/) {}

    /// True when the frame still holds the last shown frame's pixels, so that a frame may redraw only
    /// some areas (drawAreas) or nothing: the device keeps its frame between frames and has not lost it
    /// since (the window was not exposed, resized or moved to another display). False until a frame has
    /// begun, and always on a device whose frame is undefined after it is shown (OpenGL).
    virtual bool frameKept() const = 0;
    /// True when drawing the quad inside a narrower clip gives exactly the pixels the whole quad gives
    /// there (a plain blit); false when it must be drawn whole to give the same pixels (scaled, turned).
    virtual bool cutsCleanly(const TexturedQuad& quad) const = 0;
    /// The quad as the device draws it, for telling frames apart: two quads it draws with the same
    /// pixels may give the same quad (a plain blit lands on whole pixels), other quads are themselves.
    virtual TexturedQuad drawnAs(const TexturedQuad& quad) const = 0;
    /// Redraws areas of a kept frame (disjoint; game pixels from the top-left of the game's part of the
    /// last frame begun): fills them with the background, then draws the frame's quads in order where
    /// they reach an area, each inside the area and its own clip. A quad the device cannot cut cleanly
    /// lies wholly inside the one area it reaches, if any (damagedAreas); quads reaching none are not
    /// drawn, but count as drawn for what the device keeps from frame to frame.
    virtual void drawAreas(std::span<const PixelRect> areas, Color background,
                           std::span<const TexturedQuad> quads) = 0;
    /// Shows a kept frame of which only these areas (game pixels) were redrawn.
    virtual void presentAreas(std::span<const PixelRect> areas) = 0;
    /// The drawn pixels of an area of the game's part (pixels from its top-left, inside it); an empty
    /// image when they cannot be read.
    virtual Image readPixels(PixelRect area) = 0;
};

} // namespace engine
