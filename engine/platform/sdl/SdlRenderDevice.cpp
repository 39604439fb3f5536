// Drawing on SDL's software renderer (headless runs, and windows without a GPU) takes its copy path for
// every rectangle, turned or mirrored: its triangle path samples large textures unevenly (seams along
// the diagonal). An upright rectangle drawn at its picture's own size is a plain blit, cut to the
// frame first, as SDL would otherwise scale the whole picture into a temporary surface every frame.
// Other quads, and every quad on an accelerated renderer, go through SDL_RenderGeometry. A quad's clip
// becomes SDL's clip rectangle (relative to the game's viewport) while it draws, and a plain blit is cut
// to the clip as to the frame.
//
// The software renderer draws into the window surface (headless: the off-screen one), which keeps the
// frame after it is shown, so a frame may redraw only some areas and show just those
// (SDL_UpdateWindowSurfaceRects); the window being exposed, resized or moved to another display, or the
// renderer being reset, loses it (an event watch notes it) and the next frame is drawn whole. Only plain
// blits are cut by an area's clip exactly as they are drawn whole: SDL cuts a scaled copy at whole
// source pixels, which moves its samples.
//
// SDL's software renderer turns a picture into a temporary surface on every turned copy. A turned
// picture is turned into a texture of its own instead, which later frames copy as it is while the turn
// (angle, size, mirroring) stays. A swaying picture comes back to the turns it had, so the textures of
// recent turns are kept, up to the frame's own bytes (TurnedPictures, which lets the turns that never
// came back go first). Every turned copy goes through that
// texture, the first one too: a picture turned on the spot differs from its turned texture by a few pixel
// values (and, across the frame's edge, by a pixel's place), and a frame redrawn in part must give the pixels
// of the whole frame whichever frame first drew the turn.
//
// On the software renderer textures take the frame's channel order (XRGB on the dummy driver and X11),
// so that SDL blends them on its fast path and copies opaque ones row by row; the images' RGBA pixels
// are converted once, when they are uploaded, straight into the texture's memory. A picture written
// rather than uploaded (one read from a file) goes into that memory as it is and is converted there.
#include "engine/platform/sdl/SdlRenderDevice.h"

#include "engine/core/Log.h"
#include "engine/platform/sdl/TurnedPictures.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/DrawList.h"
#include "engine/render/FrameDamage.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#define RAVLO_BYTE_SHUFFLE_CLONES __attribute__((target_clones("avx2", "ssse3", "default")))
#else
#define RAVLO_BYTE_SHUFFLE_CLONES
#endif

namespace engine
{

namespace
{

class SdlTexture final : public Texture
{
  public:
    SdlTexture(SDL_Texture* texture, bool opaque, std::weak_ptr<void> rendererAlive,
               std::shared_ptr<TurnedPictures> turned)
        : Texture(opaque), texture_(texture), rendererAlive_(std::move(rendererAlive)),
          turned_(std::move(turned))
    {
    }
    ~SdlTexture() override
    {
        dropTurned();
        if (!rendererAlive_.expired())
            SDL_DestroyTexture(texture_);
    }
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;

    SDL_Texture* sdl() const { return texture_; }

    /// The texture set to copy unblended when it is opaque and drawn as it is (full alpha, no tint).
    SDL_Texture* drawnIn(SDL_Color color) const
    {
        bool plain = opaque() && color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        SDL_BlendMode mode = plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (mode != mode_)
        {
            SDL_SetTextureBlendMode(texture_, mode);
            mode_ = mode;
        }
        return texture_;
    }

    /// The picture turned this way: one kept from an earlier call with the same turn, else one made now
    /// (by `make`; null when it cannot be made).
    template <typename Make> SDL_Texture* turned(const Turn& turn, Make make) const
    {
        if (SDL_Texture* kept = turned_->find(this, turn))
            return kept;
        SDL_Texture* made = make();
        if (made)
            turned_->keep(this, turn, made);
        return made;
    }

    /// Forgets the turned pictures (the picture changed, or goes).
    void dropTurned() const { turned_->drop(this); }

  private:
    SDL_Texture* texture_;
    mutable SDL_BlendMode mode_ = SDL_BLENDMODE_BLEND;
    std::weak_ptr<void> rendererAlive_;
    std::shared_ptr<TurnedPictures> turned_;
};

const SdlTexture& sdlOf(const Texture* texture)
{
    return *static_cast<const SdlTexture*>(texture);
}

/// Turned pictures are drawn at angles in steps of this many degrees (under a pixel at 200 pixels from
/// their centre).
constexpr double kTurnStep = 0.25;

/// A rectangle quad as SDL's copy path draws it: the part of the texture, where, turned and mirrored.
struct RectangleCopy
{
    SDL_Rect source{};
    SDL_FRect target{};
    double degrees = 0;
    bool mirrored = false;

    /// Drawn upright within half a percent of the picture's own size: a plain blit.
    bool plain() const
    {
        auto near = [](float drawn, int own)
        { return std::abs(drawn - static_cast<float>(own)) <= std::max(0.5f, 0.005f * drawn); };
        return upright() && near(target.w, source.w) && near(target.h, source.h);
    }
    bool upright() const { return !mirrored && std::abs(degrees) < 1e-3; }
    /// Where a plain blit lands: the picture's own size, centred on the target, at whole pixels.
    SDL_FRect blitTarget() const
    {
        return {std::round(target.x + (target.w - static_cast<float>(source.w)) / 2),
                std::round(target.y + (target.h - static_cast<float>(source.h)) / 2),
                static_cast<float>(source.w), static_cast<float>(source.h)};
    }
};

/// The copy that draws a quad; nothing for a sheared quad.
std::optional<RectangleCopy> rectangleCopy(const TexturedQuad& quad)
{
    const Vec2* v = quad.corners;
    Vec2 along = v[1] - v[0], up = v[3] - v[0];
    float width = std::hypot(along.x, along.y);
    float height = std::hypot(up.x, up.y);
    if (width <= 0 || height <= 0 || std::abs(along.x * up.x + along.y * up.y) > 1e-3f * width * height)
        return std::nullopt;
    float radians = std::atan2(along.y, along.x);
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(sdlOf(quad.texture).sdl(), nullptr, nullptr, &textureWidth, &textureHeight);
    float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
    const Vec2* uv = quad.uv;
    RectangleCopy copy;
    copy.source = {static_cast<int>(std::lround(uv[0].x * tw)), static_cast<int>(std::lround(uv[3].y * th)),
                   static_cast<int>(std::lround((uv[1].x - uv[0].x) * tw)),
                   static_cast<int>(std::lround((uv[0].y - uv[3].y) * th))};
    Vec2 centre{(v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2};
    copy.target = {centre.x - width / 2, centre.y - height / 2, width, height};
    copy.degrees = radians * 180.0 / M_PI;
    copy.mirrored = up.x * std::sin(radians) - up.y * std::cos(radians) < 0;
    return copy;
}

/// Where the frame (or the window showing it) no longer holds the frame last shown.
bool losesFrame(const SDL_Event& event, Uint32 windowId)
{
    if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET)
        return true;
    if (event.type != SDL_WINDOWEVENT || event.window.windowID != windowId)
        return false;
    switch (event.window.event)
    {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        return true;
    default:
        return false;
    }
}

class SdlRenderDevice final : public RenderDevice
{
  public:
    SdlRenderDevice(SDL_Renderer* renderer, std::weak_ptr<void> rendererAlive, const Window& window)
        : sdl_(renderer), rendererAlive_(std::move(rendererAlive)),
          turned_(std::make_shared<TurnedPictures>(rendererAlive_)), window_(window)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(sdl_, &info) != 0)
            return;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // SDL's software blitter blends and copies a picture fastest in the frame's own channel order
        // (the dummy driver's and X11's frames are XRGB); a turn of channels takes its generic path.
        SDL_Window* shown = SDL_RenderGetWindow(sdl_);
        if (software_ && shown && SDL_GetWindowPixelFormat(shown) == SDL_PIXELFORMAT_RGB888)
        {
            alphaFormat_ = SDL_PIXELFORMAT_ARGB8888;
            opaqueFormat_ = SDL_PIXELFORMAT_RGB888;
        }
        // An accelerated window's frame is gone once shown, so it is drawn into a texture that can be read
        // back (photos); the software renderer's window surface keeps the shown frame, so it draws there.
        useTarget_ = !window.headless() && !software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        int largest = std::min(info.max_texture_width, info.max_texture_height);
        if (largest > 0)
            maxTextureSize_ = largest;
        keepsFrame_ = software_ && !useTarget_;
        if (shown)
            windowId_ = SDL_GetWindowID(shown);
        SDL_AddEventWatch(&SdlRenderDevice::watch, this);
    }

    ~SdlRenderDevice() override
    {
        SDL_DelEventWatch(&SdlRenderDevice::watch, this);
        if (target_ && !rendererAlive_.expired())
            SDL_DestroyTexture(target_);
    }

    Screen frameSize() const override { return window_.screen(); }
    PixelRect viewport() const override { return window_.viewport(); }
    int maxTextureSize() const override { return maxTextureSize_; }
    std::weak_ptr<void> lifetime() const override { return rendererAlive_; }
    std::string lastError() const override { return SDL_GetError(); }

    std::unique_ptr<Texture> makeTexture(const Image& image, TextureAlpha alpha) override
    {
        bool noAlpha = alpha == TextureAlpha::Opaque || (alpha == TextureAlpha::Detect && isOpaque(image));
        // SDL's software blitter fades a picture without alpha on a fast path, one with alpha on a slow one,
        // and copies it unblended faster still.
        Uint32 format = noAlpha ? opaqueFormat_ : alphaFormat_;
        SDL_Texture* texture = SDL_CreateTexture(
            sdl_, format, takesRgba(format) ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_STREAMING,
            image.width, image.height);
        if (!texture)
            return nullptr;
        if (!upload(texture, format, image))
        {
            SDL_DestroyTexture(texture);
            return nullptr;
        }
        return adopt(texture, noAlpha);
    }

    std::unique_ptr<Texture> makeTextureWritten(int width, int height, TextureAlpha alpha,
                                                const PixelWriter& write) override
    {
        const bool noAlpha = alpha == TextureAlpha::Opaque;
        const Uint32 format = noAlpha ? opaqueFormat_ : alphaFormat_;
        if (alpha == TextureAlpha::Detect || takesRgba(format) || SDL_BYTEORDER != SDL_LIL_ENDIAN)
            return RenderDevice::makeTextureWritten(width, height, alpha, write);
        SDL_Texture* texture = SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture)
            return nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0 || pitch != width * 4)
        {
            SDL_DestroyTexture(texture);
            return RenderDevice::makeTextureWritten(width, height, alpha, write);
        }
        auto* bytes = static_cast<Uint8*>(pixels);
        const bool written = write(std::span(bytes, Image::byteCount(width, height)));
        if (written)
            swapRedAndBlue(bytes, bytes, width * height);
        SDL_UnlockTexture(texture);
        if (!written)
        {
            SDL_DestroyTexture(texture);
            return nullptr;
        }
        return adopt(texture, noAlpha);
    }

    void updateTexture(Texture& texture, const Image& image) override
    {
        const SdlTexture& sdlTexture = sdlOf(&texture);
        sdlTexture.dropTurned();
        texture.pixelsReplaced();
        Uint32 format = 0;
        SDL_QueryTexture(sdlTexture.sdl(), &format, nullptr, nullptr, nullptr);
        upload(sdlTexture.sdl(), format, image);
    }

    void beginFrame(PixelRect game, Color background) override
    {
        game_ = game;
        begun_ = true;
        // Turned pictures kept: as many bytes as the frame's own pixels.
        turned_->setBudget(static_cast<size_t>(game.width) * static_cast<size_t>(game.height) * 4);
        lost_ = false;
        bindFrame();
        SDL_RenderSetViewport(sdl_, nullptr);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        Color8 clear = color8(background);
        SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(sdl_);
        SDL_Rect area{game.x, game.y, game.width, game.height};
        SDL_RenderSetViewport(sdl_, &area);
        resetClip();
    }

    void drawQuads(std::span<const TexturedQuad> quads) override
    {
        for (const TexturedQuad& quad : quads)
        {
            clipTo(quad.clip);
            draw(quad);
        }
        clipTo(std::nullopt);
    }

    void present() override
    {
        if (target_)
        {
            SDL_SetRenderTarget(sdl_, nullptr);
            SDL_RenderCopy(sdl_, target_, nullptr, nullptr);
        }
        SDL_RenderPresent(sdl_);
        shownOnce_ = true;
    }

    bool frameKept() const override { return keepsFrame_ && begun_ && !lost_; }

    void prepareQuads(std::span<const TexturedQuad> quads) override
    {
        if (!software_)
            return;
        for (const TexturedQuad& quad : quads)
        {
            std::optional<RectangleCopy> copy = rectangleCopy(quad);
            if (!copy || copy->upright())
                continue;
            const SdlTexture& picture = sdlOf(quad.texture);
            const Turn turn = turnOf(*copy);
            const TurnedPlace place = turnedPlace(turn, copy->target);
            picture.turned(turn, [&] { return turnInto(picture.sdl(), turn, place.inside); });
        }
    }

    bool cutsCleanly(const TexturedQuad& quad) const override
    {
        std::optional<RectangleCopy> copy = software_ ? rectangleCopy(quad) : std::nullopt;
        return copy && copy->plain();
    }

    TexturedQuad drawnAs(const TexturedQuad& quad) const override
    {
        std::optional<RectangleCopy> copy = software_ ? rectangleCopy(quad) : std::nullopt;
        if (!copy || (copy->upright() && !copy->plain()))
            return quad;
        if (!copy->upright())
            return turnedAs(quad, *copy);
        const SDL_FRect at = copy->blitTarget();
        TexturedQuad drawn = quad;
        const float x0 = at.x, y0 = at.y, x1 = at.x + at.w, y1 = at.y + at.h;
        drawn.corners[0] = {x0, y1};
        drawn.corners[1] = {x1, y1};
        drawn.corners[2] = {x1, y0};
        drawn.corners[3] = {x0, y0};
        return drawn;
    }

    /// A turned quad as drawn through its turned texture: the picture at its whole-pixel size and stepped
    /// angle, centred where the texture lands (what the pixels depend on, nothing else).
    TexturedQuad turnedAs(const TexturedQuad& quad, const RectangleCopy& copy) const
    {
        const Turn turn = turnOf(copy);
        const TurnedPlace place = turnedPlace(turn, copy.target);
        const float halfW = turn.width / 2, halfH = turn.height / 2;
        const Vec2 centre{static_cast<float>(place.placed.x + place.inside.x) + halfW,
                          static_cast<float>(place.placed.y + place.inside.y) + halfH};
        const float radians = static_cast<float>(turn.degrees * M_PI / 180.0);
        const float c = std::cos(radians), s = std::sin(radians);
        const float side = turn.flip == SDL_FLIP_NONE ? 1.0f : -1.0f;
        auto at = [&](float x, float y) { return centre + Vec2{x * c - y * s, x * s + y * c}; };
        TexturedQuad drawn = quad;
        drawn.corners[0] = at(-halfW, side * halfH);
        drawn.corners[1] = at(halfW, side * halfH);
        drawn.corners[2] = at(halfW, -side * halfH);
        drawn.corners[3] = at(-halfW, -side * halfH);
        return drawn;
    }

    void drawAreas(std::span<const PixelRect> areas, Color background,
                   std::span<const TexturedQuad> quads) override
    {
        SDL_Rect game{game_.x, game_.y, game_.width, game_.height};
        SDL_RenderSetViewport(sdl_, &game);
        resetClip();
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        Color8 fill = color8(background);
        SDL_SetRenderDrawColor(sdl_, fill.r, fill.g, fill.b, fill.a);
        for (PixelRect area : areas)
        {
            SDL_Rect filled{area.x, area.y, area.width, area.height};
            SDL_RenderFillRect(sdl_, &filled);
        }
        const Screen size{game_.width, game_.height};
        for (const TexturedQuad& quad : quads)
        {
            const PixelRect reach = reachOf(quad, size);
            for (PixelRect area : areas)
                if (overlaps(reach, area))
                {
                    clipTo(quad.clip ? intersection(*quad.clip, area) : area);
                    draw(quad);
                }
        }
        clipTo(std::nullopt);
    }

    void presentAreas(std::span<const PixelRect> areas) override
    {
        std::vector<SDL_Rect> rects;
        rects.reserve(areas.size());
        for (PixelRect area : areas)
            rects.push_back({game_.x + area.x, game_.y + area.y, area.width, area.height});
        SDL_RenderFlush(sdl_);
        SDL_Window* shown = SDL_RenderGetWindow(sdl_);
        if (!shown || SDL_UpdateWindowSurfaceRects(shown, rects.data(), static_cast<int>(rects.size())) != 0)
            SDL_RenderPresent(sdl_);
    }

    Image readPixels(PixelRect area) override
    {
        Image image;
        image.width = area.width;
        image.height = area.height;
        image.rgba.resize(image.byteCount());
        SDL_Rect rect{game_.x + area.x, game_.y + area.y, area.width, area.height};
        if (target_)
            SDL_SetRenderTarget(sdl_, target_);
        SDL_RenderSetViewport(sdl_, nullptr);
        // An XRGB frame is read as it is and its channels turned here: SDL's conversion to RGBA takes
        // its generic path, about four times as long for a photo.
        const bool xrgb =
            opaqueFormat_ == SDL_PIXELFORMAT_RGB888 && std::endian::native == std::endian::little;
        if (SDL_RenderReadPixels(sdl_, &rect, xrgb ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGBA32,
                                 image.rgba.data(), image.width * 4) != 0)
            image = {};
        else if (xrgb)
            swapRedAndBlue(image.rgba.data(), image.rgba.data(), image.width * image.height, 0xff000000u);
        if (target_)
            SDL_SetRenderTarget(sdl_, nullptr);
        return image;
    }

  private:
    /// The texture of a picture just written into it (owned from now on), blended and filtered.
    std::unique_ptr<Texture> adopt(SDL_Texture* texture, bool noAlpha)
    {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return std::make_unique<SdlTexture>(texture, noAlpha, rendererAlive_, turned_);
    }

    /// True when a texture of `format` takes the images' RGBA bytes as they are.
    static bool takesRgba(Uint32 format)
    {
        return format == SDL_PIXELFORMAT_RGBA32 || format == SDL_PIXELFORMAT_XBGR8888;
    }

    /// Puts the image's pixels into the texture: as they are, or converted to the frame's order straight
    /// into the texture's memory (such textures are streaming ones). False when the texture cannot be
    /// written.
    static bool upload(SDL_Texture* texture, Uint32 format, const Image& image)
    {
        if (takesRgba(format))
            return SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4) == 0;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0)
            return false;
        bool converted = true;
        if constexpr (SDL_BYTEORDER == SDL_LIL_ENDIAN)
            for (int y = 0; y < image.height; ++y)
                swapRedAndBlue(image.pixel(0, y),
                               static_cast<Uint8*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, image.width);
        else
            converted = SDL_ConvertPixels(image.width, image.height, SDL_PIXELFORMAT_RGBA32,
                                          image.rgba.data(), image.width * 4, format, pixels, pitch) == 0;
        SDL_UnlockTexture(texture);
        return converted;
    }

    /// RGBA bytes to ARGB (or XRGB) pixels of a little-endian machine, or back: red and blue change
    /// places (on x86-64 a byte shuffle where the processor has one), and `setBits` are set in every
    /// word (0xff000000 makes XRGB opaque RGBA). `from` may be `to`. The pixels go in blocks of eight
    /// copied through a local array: a loop of a fixed count with no aliasing to check is vectorised at
    /// -O2 too (a package's flags), which the plain loop is only at -O3.
    RAVLO_BYTE_SHUFFLE_CLONES static void swapRedAndBlue(const Uint8* from, Uint8* to, int pixels,
                                                         Uint32 setBits = 0)
    {
        constexpr int kBlock = 8;
        auto swapped = [setBits](Uint32 word)
        { return (word & 0xff00ff00u) | ((word & 0xffu) << 16) | ((word >> 16) & 0xffu) | setBits; };
        int i = 0;
        for (; i + kBlock <= pixels; i += kBlock)
        {
            Uint32 words[kBlock];
            std::memcpy(words, from + static_cast<ptrdiff_t>(i) * 4, sizeof words);
            for (Uint32& word : words)
                word = swapped(word);
            std::memcpy(to + static_cast<ptrdiff_t>(i) * 4, words, sizeof words);
        }
        for (; i < pixels; ++i)
        {
            Uint32 word;
            std::memcpy(&word, from + static_cast<ptrdiff_t>(i) * 4, 4);
            word = swapped(word);
            std::memcpy(to + static_cast<ptrdiff_t>(i) * 4, &word, 4);
        }
    }

    static int SDLCALL watch(void* self, SDL_Event* event)
    {
        auto* device = static_cast<SdlRenderDevice*>(self);
        if (losesFrame(*event, device->windowId_))
            device->lost_ = true;
        return 0;
    }

    static PixelRect intersection(PixelRect a, PixelRect b)
    {
        int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
        int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    /// Makes the target texture the frame's size (windows only) and draws into it. The first frame goes
    /// straight to the window: no photo is taken of it, and on an OpenGL that runs on the CPU the first
    /// drawing into a texture costs more than the whole frame.
    void bindFrame()
    {
        if (!useTarget_ || !shownOnce_)
            return;
        Screen screen = window_.screen();
        int w = 0, h = 0;
        if (target_)
            SDL_QueryTexture(target_, nullptr, nullptr, &w, &h);
        if (!target_ || w != screen.width || h != screen.height)
        {
            if (target_)
                SDL_DestroyTexture(target_);
            target_ = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, screen.width,
                                        screen.height);
            if (!target_)
            {
                log::error(std::string("frame texture could not be made: ") + SDL_GetError());
                useTarget_ = false;
            }
        }
        if (target_)
            SDL_SetRenderTarget(sdl_, target_);
    }

    /// No clip, in SDL too (whatever SDL's clip became meanwhile).
    void resetClip()
    {
        clip_.reset();
        SDL_RenderSetClipRect(sdl_, nullptr);
    }

    /// Sets SDL's clip rectangle for the next quads (none: the whole game's part).
    void clipTo(std::optional<PixelRect> clip)
    {
        if (clip == clip_)
            return;
        clip_ = clip;
        if (!clip)
        {
            SDL_RenderSetClipRect(sdl_, nullptr);
            return;
        }
        SDL_Rect rect{clip->x, clip->y, std::max(0, clip->width), std::max(0, clip->height)};
        SDL_RenderSetClipRect(sdl_, &rect);
    }

    /// The drawable part of the game's pixels: the clip within the frame.
    PixelRect drawable() const
    {
        if (!clip_)
            return {0, 0, game_.width, game_.height};
        int x0 = std::max(clip_->x, 0), y0 = std::max(clip_->y, 0);
        int x1 = std::min(clip_->x + clip_->width, game_.width);
        int y1 = std::min(clip_->y + clip_->height, game_.height);
        return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    }

    void draw(const TexturedQuad& quad)
    {
        SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
        const SdlTexture& picture = sdlOf(quad.texture);
        SDL_Texture* texture = picture.drawnIn(color);
        if (software_)
            if (std::optional<RectangleCopy> copy = rectangleCopy(quad))
            {
                copyRectangle(*copy, color, picture);
                return;
            }
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i)
        {
            vertices[i].position = {quad.corners[i].x, quad.corners[i].y};
            vertices[i].color = color;
            vertices[i].tex_coord = {quad.uv[i].x, quad.uv[i].y};
        }
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl_, texture, vertices, 4, indices, 6);
    }

    /// Draws a rectangle quad (turned or mirrored) through the copy path.
    void copyRectangle(const RectangleCopy& copy, SDL_Color color, const SdlTexture& picture)
    {
        SDL_Texture* texture = picture.sdl();
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        SDL_FRect target = copy.target;
        if (copy.upright())
            copyUpright(texture, copy.source, target, copy.plain());
        else if (const Turn turn = turnOf(copy); !copyTurned(picture, turn, target))
            SDL_RenderCopyExF(sdl_, texture, &copy.source, &target, turn.degrees, nullptr, turn.flip);
    }

    /// Where a turned picture's texture goes: the picture's place in it (margins as wide on both sides)
    /// and the texture's place in the frame.
    struct TurnedPlace
    {
        SDL_Rect inside{};
        SDL_Rect placed{};
    };
    TurnedPlace turnedPlace(const Turn& turn, SDL_FRect target) const
    {
        const float radians = static_cast<float>(turn.degrees * M_PI / 180.0);
        const float c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        const int w = static_cast<int>(turn.width), h = static_cast<int>(turn.height);
        const int marginX =
            static_cast<int>(std::ceil((turn.width * c + turn.height * s - static_cast<float>(w)) / 2)) + 2;
        const int marginY =
            static_cast<int>(std::ceil((turn.width * s + turn.height * c - static_cast<float>(h)) / 2)) + 2;
        // SDL truncates the turned copy's place in the frame's pixels, the game's corner added.
        const int x = static_cast<int>(static_cast<float>(game_.x) + target.x) - game_.x;
        const int y = static_cast<int>(static_cast<float>(game_.y) + target.y) - game_.y;
        SDL_Rect placed{x - marginX, y - marginY, w + 2 * marginX, h + 2 * marginY};
        return TurnedPlace{{marginX, marginY, w, h}, placed};
    }

    /// The turn a rectangle quad is drawn at: its size in whole pixels (SDL truncates it) and its angle
    /// in steps of kTurnStep degrees, so that a slowly turning picture keeps its turned copy a few frames.
    static Turn turnOf(const RectangleCopy& copy)
    {
        return {copy.source, std::trunc(copy.target.w), std::trunc(copy.target.h),
                std::round(copy.degrees / kTurnStep) * kTurnStep,
                copy.mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE};
    }

    /// Copies a picture turned through its turned texture (made when the turn is new); false when the
    /// texture cannot be made, for the caller to turn it on the spot. SDL's software renderer turns a
    /// picture at whole pixels (it truncates the rectangle), so the picture turned into the texture at
    /// the same size, a whole number of pixels in, is in the same place.
    bool copyTurned(const SdlTexture& picture, const Turn& turn, SDL_FRect target)
    {
        const TurnedPlace place = turnedPlace(turn, target);
        SDL_Texture* turned =
            picture.turned(turn, [&] { return turnInto(picture.sdl(), turn, place.inside); });
        if (!turned)
            return false;
        SDL_Color mods;
        SDL_GetTextureColorMod(picture.sdl(), &mods.r, &mods.g, &mods.b);
        SDL_GetTextureAlphaMod(picture.sdl(), &mods.a);
        SDL_SetTextureColorMod(turned, mods.r, mods.g, mods.b);
        SDL_SetTextureAlphaMod(turned, mods.a);
        SDL_RenderCopy(sdl_, turned, nullptr, &place.placed);
        return true;
    }

    /// A texture holding the picture turned in `inside` on transparent pixels, margins as wide on both
    /// sides; null when it cannot be made. The frame's clip is put back afterwards.
    SDL_Texture* turnInto(SDL_Texture* texture, const Turn& turn, SDL_Rect inside)
    {
        SDL_Texture* turned = SDL_CreateTexture(sdl_, alphaFormat_, SDL_TEXTUREACCESS_TARGET,
                                                inside.w + 2 * inside.x, inside.h + 2 * inside.y);
        if (!turned)
            return nullptr;
        std::optional<PixelRect> clip = clip_;
        clipTo(std::nullopt);
        SDL_Texture* frame = SDL_GetRenderTarget(sdl_);
        SDL_Rect viewport;
        SDL_RenderGetViewport(sdl_, &viewport);
        Uint8 r, g, b, a;
        SDL_GetTextureColorMod(texture, &r, &g, &b);
        SDL_GetTextureAlphaMod(texture, &a);
        SDL_BlendMode mode;
        SDL_GetTextureBlendMode(texture, &mode);
        SDL_SetRenderTarget(sdl_, turned);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl_, 0, 0, 0, 0);
        SDL_RenderClear(sdl_);
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_FRect drawn{static_cast<float>(inside.x), static_cast<float>(inside.y), turn.width, turn.height};
        SDL_RenderCopyExF(sdl_, texture, &turn.source, &drawn, turn.degrees, nullptr, turn.flip);
        SDL_SetTextureColorMod(texture, r, g, b);
        SDL_SetTextureAlphaMod(texture, a);
        SDL_SetTextureBlendMode(texture, mode);
        SDL_SetRenderTarget(sdl_, frame);
        SDL_RenderSetViewport(sdl_, &viewport);
        clipTo(clip);
        SDL_SetTextureBlendMode(turned, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(turned, SDL_ScaleModeNearest);
        return turned;
    }

    /// An upright copy within the frame: within half a percent of the picture's own size it is drawn at
    /// exactly that size, and the part outside the frame and the clip is cut off first.
    void copyUpright(SDL_Texture* texture, SDL_Rect source, SDL_FRect target, bool plain)
    {
        if (plain)
            target = RectangleCopy{source, target}.blitTarget();
        PixelRect shown = drawable();
        float x0 = std::max(target.x, static_cast<float>(shown.x));
        float y0 = std::max(target.y, static_cast<float>(shown.y));
        float x1 = std::min(target.x + target.w, static_cast<float>(shown.x + shown.width));
        float y1 = std::min(target.y + target.h, static_cast<float>(shown.y + shown.height));
        if (x1 <= x0 || y1 <= y0)
            return;
        if (x0 != target.x || y0 != target.y || x1 != target.x + target.w || y1 != target.y + target.h)
        {
            float perX = static_cast<float>(source.w) / target.w,
                  perY = static_cast<float>(source.h) / target.h;
            SDL_Rect cut{source.x + static_cast<int>(std::lround((x0 - target.x) * perX)),
                         source.y + static_cast<int>(std::lround((y0 - target.y) * perY)),
                         static_cast<int>(std::lround((x1 - x0) * perX)),
                         static_cast<int>(std::lround((y1 - y0) * perY))};
            if (cut.w <= 0 || cut.h <= 0)
                return;
            source = cut;
            target = {x0, y0, x1 - x0, y1 - y0};
        }
        SDL_RenderCopyF(sdl_, texture, &source, &target);
    }

    SDL_Renderer* sdl_;
    std::weak_ptr<void> rendererAlive_;
    /// Shared with the textures, which may outlive the device.
    std::shared_ptr<TurnedPictures> turned_;
    const Window& window_;
    bool software_ = false;
    bool useTarget_ = false;
    /// A frame was presented (the first one is drawn without the target).
    bool shownOnce_ = false;
    /// The frame holds what was drawn into it until the next frame (the software renderer's surfaces).
    bool keepsFrame_ = false;
    bool begun_ = false;
    /// Set by the event watch, which may run on another thread.
    std::atomic<bool> lost_ = false;
    Uint32 windowId_ = 0;
    int maxTextureSize_ = 4096;
    /// Texture formats of pictures with and without alpha.
    Uint32 alphaFormat_ = SDL_PIXELFORMAT_RGBA32;
    Uint32 opaqueFormat_ = SDL_PIXELFORMAT_XBGR8888;
    SDL_Texture* target_ = nullptr;
    /// The game's part of the frame, in frame pixels from the top-left.
    PixelRect game_;
    /// SDL's clip rectangle now, in the game's pixels (none: the whole game's part).
    std::optional<PixelRect> clip_;
};

} // namespace

std::unique_ptr<RenderDevice> createSdlRenderDevice(SDL_Renderer* renderer, std::weak_ptr<void> rendererAlive,
                                                    const Window& window)
{
    return std::make_unique<SdlRenderDevice>(renderer, std::move(rendererAlive), window);
}

} // namespace engine
