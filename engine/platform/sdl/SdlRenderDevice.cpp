// Drawing on SDL's software renderer (headless runs, and windows without a GPU) takes its copy path for
// every rectangle, turned or mirrored: its triangle path samples large textures unevenly (seams along
// the diagonal). An upright rectangle drawn at its picture's own size is a plain blit, cut to the
// frame first, as SDL would otherwise scale the whole picture into a temporary surface every frame.
// Other quads, and every quad on an accelerated renderer, go through SDL_RenderGeometry. A quad's clip
// becomes SDL's clip rectangle (relative to the game's viewport) while it draws, and a plain blit is cut
// to the clip as to the frame.
//
// SDL's software renderer turns a picture into a temporary surface on every turned copy. A picture
// drawn turned the same way (angle, size, mirroring) two frames running is turned once into a texture
// of its own, which later frames copy as it is until the turn changes.
#include "engine/platform/sdl/SdlRenderDevice.h"

#include "engine/core/Log.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/DrawList.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace engine
{

namespace
{

class SdlTexture final : public Texture
{
  public:
    SdlTexture(SDL_Texture* texture, bool opaque, std::weak_ptr<void> rendererAlive)
        : texture_(texture), opaque_(opaque), rendererAlive_(std::move(rendererAlive))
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
        bool plain = opaque_ && color.r == 255 && color.g == 255 && color.b == 255 && color.a == 255;
        SDL_BlendMode mode = plain ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (mode != mode_)
        {
            SDL_SetTextureBlendMode(texture_, mode);
            mode_ = mode;
        }
        return texture_;
    }

    /// How a picture is drawn turned: the part of it, the drawn size and the turn.
    struct Turn
    {
        SDL_Rect source{};
        float width = 0, height = 0;
        double degrees = 0;
        SDL_RendererFlip flip = SDL_FLIP_NONE;

        bool operator==(const Turn& other) const
        {
            return SDL_RectEquals(&source, &other.source) && width == other.width && height == other.height &&
                   degrees == other.degrees && flip == other.flip;
        }
    };

    /// The picture already turned this way, or null; remembers the turn asked for, so a turn asked for
    /// in two calls running is made (by `make`) and kept.
    template <typename Make> SDL_Texture* turned(const Turn& turn, Make make) const
    {
        if (!(turn == lastTurn_))
        {
            dropTurned();
            lastTurn_ = turn;
            return nullptr;
        }
        if (!turned_)
            turned_ = make();
        return turned_;
    }

    /// Forgets the turned picture (the picture changed, or is turned another way).
    void dropTurned() const
    {
        if (turned_ && !rendererAlive_.expired())
            SDL_DestroyTexture(turned_);
        turned_ = nullptr;
    }

  private:
    SDL_Texture* texture_;
    bool opaque_;
    mutable Turn lastTurn_;
    mutable SDL_Texture* turned_ = nullptr;
    mutable SDL_BlendMode mode_ = SDL_BLENDMODE_BLEND;
    std::weak_ptr<void> rendererAlive_;
};

const SdlTexture& sdlOf(const Texture* texture)
{
    return *static_cast<const SdlTexture*>(texture);
}

class SdlRenderDevice final : public RenderDevice
{
  public:
    SdlRenderDevice(SDL_Renderer* renderer, std::weak_ptr<void> rendererAlive, const Window& window)
        : sdl_(renderer), rendererAlive_(std::move(rendererAlive)), window_(window)
    {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(sdl_, &info) != 0)
            return;
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        // An accelerated window's frame is gone once shown, so it is drawn into a texture that can be read
        // back (photos); the software renderer's window surface keeps the shown frame, so it draws there.
        useTarget_ = !window.headless() && !software_ && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        int largest = std::min(info.max_texture_width, info.max_texture_height);
        if (largest > 0)
            maxTextureSize_ = largest;
    }

    ~SdlRenderDevice() override
    {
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
        Uint32 format = noAlpha ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_RGBA32;
        SDL_Texture* texture =
            SDL_CreateTexture(sdl_, format, SDL_TEXTUREACCESS_STATIC, image.width, image.height);
        if (!texture)
            return nullptr;
        SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
        return std::make_unique<SdlTexture>(texture, noAlpha, rendererAlive_);
    }

    void updateTexture(Texture& texture, const Image& image) override
    {
        const SdlTexture& sdlTexture = sdlOf(&texture);
        sdlTexture.dropTurned();
        SDL_UpdateTexture(sdlTexture.sdl(), nullptr, image.rgba.data(), image.width * 4);
    }

    void beginFrame(PixelRect game, Color background) override
    {
        game_ = game;
        bindFrame();
        SDL_RenderSetViewport(sdl_, nullptr);
        SDL_SetRenderDrawBlendMode(sdl_, SDL_BLENDMODE_NONE);
        Color8 clear = color8(background);
        SDL_SetRenderDrawColor(sdl_, clear.r, clear.g, clear.b, clear.a);
        SDL_RenderClear(sdl_);
        SDL_Rect area{game.x, game.y, game.width, game.height};
        SDL_RenderSetViewport(sdl_, &area);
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
        if (SDL_RenderReadPixels(sdl_, &rect, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4) !=
            0)
            image = {};
        if (target_)
            SDL_SetRenderTarget(sdl_, nullptr);
        return image;
    }

  private:
    /// Makes the target texture the frame's size (windows only) and draws into it.
    void bindFrame()
    {
        if (!useTarget_)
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
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i)
        {
            vertices[i].position = {quad.corners[i].x, quad.corners[i].y};
            vertices[i].color = color;
            vertices[i].tex_coord = {quad.uv[i].x, quad.uv[i].y};
        }
        if (software_ && copyRectangle(vertices, color, picture))
            return;
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl_, texture, vertices, 4, indices, 6);
    }

    /// Draws a rectangle quad (turned or mirrored) through the copy path; false for a sheared quad.
    bool copyRectangle(const SDL_Vertex (&v)[4], SDL_Color color, const SdlTexture& picture)
    {
        SDL_Texture* texture = picture.sdl();
        SDL_FPoint along{v[1].position.x - v[0].position.x, v[1].position.y - v[0].position.y};
        SDL_FPoint up{v[3].position.x - v[0].position.x, v[3].position.y - v[0].position.y};
        float width = std::hypot(along.x, along.y);
        float height = std::hypot(up.x, up.y);
        if (width <= 0 || height <= 0 || std::abs(along.x * up.x + along.y * up.y) > 1e-3f * width * height)
            return false;
        float radians = std::atan2(along.y, along.x);
        bool mirrored = up.x * std::sin(radians) - up.y * std::cos(radians) < 0;
        int textureWidth = 0, textureHeight = 0;
        SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
        float tw = static_cast<float>(textureWidth), th = static_cast<float>(textureHeight);
        const SDL_FPoint uv[4] = {v[0].tex_coord, v[1].tex_coord, v[2].tex_coord, v[3].tex_coord};
        SDL_Rect source{static_cast<int>(std::lround(uv[0].x * tw)),
                        static_cast<int>(std::lround(uv[3].y * th)),
                        static_cast<int>(std::lround((uv[1].x - uv[0].x) * tw)),
                        static_cast<int>(std::lround((uv[0].y - uv[3].y) * th))};
        SDL_FPoint centre{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
        SDL_FRect target{centre.x - width / 2, centre.y - height / 2, width, height};
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        double degrees = radians * 180.0 / M_PI;
        SDL_RendererFlip flip = mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE;
        if (!mirrored && std::abs(degrees) < 1e-3)
            copyUpright(texture, source, target);
        else if (!copyTurned(picture, {source, target.w, target.h, degrees, flip}, target))
            SDL_RenderCopyExF(sdl_, texture, &source, &target, degrees, nullptr, flip);
        return true;
    }

    /// Copies a picture turned as it was in the last frame from the texture it was turned into then;
    /// false when the turn is new (or could not be kept), for the caller to turn it on the spot. SDL's
    /// software renderer turns a picture at whole pixels (it truncates the rectangle), so the picture
    /// turned into the texture at the same size, a whole number of pixels in, is the same picture.
    bool copyTurned(const SdlTexture& picture, const SdlTexture::Turn& turn, SDL_FRect target)
    {
        const float radians = static_cast<float>(turn.degrees * M_PI / 180.0);
        const float c = std::abs(std::cos(radians)), s = std::abs(std::sin(radians));
        const int w = static_cast<int>(turn.width), h = static_cast<int>(turn.height);
        const int marginX =
            static_cast<int>(std::ceil((turn.width * c + turn.height * s - static_cast<float>(w)) / 2)) + 2;
        const int marginY =
            static_cast<int>(std::ceil((turn.width * s + turn.height * c - static_cast<float>(h)) / 2)) + 2;
        const SDL_Rect inside{marginX, marginY, w, h};
        SDL_Texture* turned = picture.turned(turn, [&] { return turnInto(picture.sdl(), turn, inside); });
        if (!turned)
            return false;
        SDL_Color mods;
        SDL_GetTextureColorMod(picture.sdl(), &mods.r, &mods.g, &mods.b);
        SDL_GetTextureAlphaMod(picture.sdl(), &mods.a);
        SDL_SetTextureColorMod(turned, mods.r, mods.g, mods.b);
        SDL_SetTextureAlphaMod(turned, mods.a);
        SDL_Rect placed{static_cast<int>(target.x) - marginX, static_cast<int>(target.y) - marginY,
                        w + 2 * marginX, h + 2 * marginY};
        SDL_RenderCopy(sdl_, turned, nullptr, &placed);
        return true;
    }

    /// A texture holding the picture turned in `inside` on transparent pixels, margins as wide on both
    /// sides; null when it cannot be made. The frame's clip is put back afterwards.
    SDL_Texture* turnInto(SDL_Texture* texture, const SdlTexture::Turn& turn, SDL_Rect inside)
    {
        SDL_Texture* turned = SDL_CreateTexture(sdl_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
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
    void copyUpright(SDL_Texture* texture, SDL_Rect source, SDL_FRect target)
    {
        auto near = [](float drawn, int own)
        { return std::abs(drawn - static_cast<float>(own)) <= std::max(0.5f, 0.005f * drawn); };
        if (near(target.w, source.w) && near(target.h, source.h))
        {
            target.x = std::round(target.x + (target.w - static_cast<float>(source.w)) / 2);
            target.y = std::round(target.y + (target.h - static_cast<float>(source.h)) / 2);
            target.w = static_cast<float>(source.w);
            target.h = static_cast<float>(source.h);
        }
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
    const Window& window_;
    bool software_ = false;
    bool useTarget_ = false;
    int maxTextureSize_ = 4096;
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
