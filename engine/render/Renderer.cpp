// The SDL renderer behind the drawing system. On a window the frame is drawn into a target texture
// and copied to the screen, so the drawn frame can still be read after it has been shown; headless
// drawing goes straight into the off-screen surface, which keeps it anyway. The game is drawn into the
// window's viewport (the whole frame, or a letterboxed part after a resize); the bars stay black, and
// drawing, the world's screen and captures all count pixels from the viewport's corner.
//
// Textures are cached on the sprites (Sprite::textureCache): one per sprite, made for the renderer's
// current raster scale and the sprite's version. A vector sprite is rasterised for the screen's pixels
// per world unit, so its texture's size follows the screen while its world size stays the same; one
// drawn much larger than its world size (a picture stretched over the view) is rasterised for the
// largest size it is drawn at this frame, in half-octave steps so that a growing picture re-rasterises
// a few times rather than every frame. A cached texture dies with its sprite, or with the SDL
// renderer, whichever goes first.
//
// Prepared sprites (a scene's pictures made while a loading screen shows) are rasterised by a
// RasterWorker and uploaded after a frame is shown, a few milliseconds' worth per frame; a sprite drawn
// before its picture comes back is rasterised on the spot as usual and the late picture is dropped.
// A large picture is never rasterised on the spot: a quarter-scale stand-in is drawn until the worker's
// full picture is ready, so no frame waits for one. Large pictures can be kept on disk between runs
// (keepPicturesIn): one found there is drawn at once, the next start's splash included.
#include "engine/render/Renderer.h"

#include "engine/render/Camera.h"
#include "engine/core/Log.h"
#include "engine/render/RasterCache.h"
#include "engine/render/RasterWorker.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/platform/sdl/Window.h"

#include "engine/platform/sdl/SdlPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace engine
{

namespace
{

/// Raster scales are rounded to this step, so tiny size changes keep the textures.
constexpr float kScaleStep = 1.0f / 64;
/// Upload time a frame spends on prepared pictures, at least one picture a frame.
constexpr double kUploadBudgetMs = 4;
/// Pixels of the largest picture rasterised in the frame that first draws it (about 512 × 512);
/// larger ones come from the worker.
constexpr long kLargestPictureOnTheSpot = 512L * 512;
/// A vector sprite drawn more than this many times its world size is rasterised larger.
constexpr float kStretchedDrawing = 1.5f;

/// How many times its sprite's world size a quad is drawn (the larger of its two sides' ratios).
float stretchOf(const DrawQuad& quad)
{
    Vec2 natural = quad.sprite->worldSize();
    if (natural.x <= 0 || natural.y <= 0)
        return 1;
    float across = (quad.corners[1] - quad.corners[0]).length() / natural.x;
    float up = (quad.corners[3] - quad.corners[0]).length() / natural.y;
    return std::max(across, up);
}

/// The raster enlargement for a drawing stretch: 1 up to kStretchedDrawing, else the stretch rounded
/// up to a half-octave step.
float enlargementFor(float stretch)
{
    if (!(stretch > kStretchedDrawing))
        return 1;
    return std::exp2(std::ceil(2 * std::log2(stretch)) / 2);
}

struct SpriteTexture
{
    std::weak_ptr<void> rendererAlive;
    SDL_Texture* texture = nullptr;
    long version = -1;
    float scale = 0;
    int width = 0;
    int height = 0;
    /// The scale the worker is making this sprite's picture at (0: none asked for); meanwhile the
    /// texture may be a quick smaller one.
    float pendingScale = 0;

    SpriteTexture() = default;
    SpriteTexture(const SpriteTexture&) = delete;
    SpriteTexture& operator=(const SpriteTexture&) = delete;
    ~SpriteTexture() { release(); }

    void release()
    {
        if (texture && !rendererAlive.expired())
            SDL_DestroyTexture(texture);
        texture = nullptr;
    }
};

/// True when every pixel of RGBA32 rows is opaque.
bool opaque(const std::uint8_t* pixels, int width, int height, int pitch)
{
    for (int y = 0; y < height; ++y)
    {
        const std::uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
        std::uint8_t all = 255;
        for (int x = 0; x < width; ++x)
            all &= row[x * 4 + 3];
        if (all != 255)
            return false;
    }
    return true;
}

/// A static texture of RGBA32 pixels. An opaque picture gets a format without alpha: SDL's software
/// blitter fades such a picture (an alpha below 1) on a fast path, one with per-pixel alpha on a slow one.
SDL_Texture* textureOfPixels(SDL_Renderer* renderer, const std::uint8_t* pixels, int width, int height,
                             int pitch, std::optional<bool> knownOpaque = std::nullopt)
{
    bool isOpaque = knownOpaque ? *knownOpaque : opaque(pixels, width, height, pitch);
    Uint32 format = isOpaque ? SDL_PIXELFORMAT_XBGR8888 : SDL_PIXELFORMAT_RGBA32;
    SDL_Texture* texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
    if (texture)
        SDL_UpdateTexture(texture, nullptr, pixels, pitch);
    return texture;
}

SDL_Texture* textureOfSurface(SDL_Renderer* renderer, SDL_Surface* surface)
{
    SDL_Texture* texture = nullptr;
    if (surface->format->format == SDL_PIXELFORMAT_RGBA32 && SDL_LockSurface(surface) == 0)
    {
        texture = textureOfPixels(renderer, static_cast<const std::uint8_t*>(surface->pixels), surface->w,
                                  surface->h, surface->pitch);
        SDL_UnlockSurface(surface);
    }
    else
        texture = SDL_CreateTextureFromSurface(renderer, surface);
    SDL_FreeSurface(surface);
    return texture;
}

SDL_Surface* surfaceOfImage(const Image& image)
{
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                              image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
}

Uint8 channel(float value)
{
    return static_cast<Uint8>(std::lround(clamp01(value) * 255));
}

} // namespace

struct Renderer::Backend
{
    SDL_Renderer* sdl = nullptr;
    std::weak_ptr<void> rendererAlive;
    bool useTarget = false;
    bool software = false;
    SDL_Texture* target = nullptr;
    /// The game's part of the frame (the viewport) in frame pixels from the top-left.
    PixelRect game;
    int frameWidth = 0;
    int frameHeight = 0;
    int maxTextureSize = 4096;

    /// A prepared sprite whose picture is being rasterised, by job id.
    struct Waiting
    {
        SpriteRef sprite;
        float scale;
    };
    std::unique_ptr<RasterWorker> worker;
    /// Large pictures kept between runs (none when not asked for).
    std::shared_ptr<const RasterCache> kept;
    std::unordered_map<long, Waiting> waiting;
    std::vector<std::pair<long, Image>> finished;
    long nextJob = 0;

    ~Backend()
    {
        if (target && !rendererAlive.expired())
            SDL_DestroyTexture(target);
    }

    bool alive() const { return sdl && !rendererAlive.expired(); }

    /// Binds the frame, clears it to black and the game's part to the background; later drawing is
    /// in the game's part, origin at its top-left.
    void prepareFrame(Screen screen, PixelRect viewport, Color background)
    {
        game = viewport;
        frameWidth = viewport.width;
        frameHeight = viewport.height;
        bindFrame(screen);
        SDL_RenderSetViewport(sdl, nullptr);
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_Rect area{viewport.x, viewport.y, viewport.width, viewport.height};
        SDL_RenderSetViewport(sdl, &area);
        SDL_SetRenderDrawColor(sdl, channel(background.r), channel(background.g), channel(background.b),
                               channel(background.a));
        SDL_RenderFillRect(sdl, nullptr);
    }

    void bindFrame(Screen screen)
    {
        if (!useTarget)
            return;
        int w = 0, h = 0;
        if (target)
            SDL_QueryTexture(target, nullptr, nullptr, &w, &h);
        if (!target || w != screen.width || h != screen.height)
        {
            if (target)
                SDL_DestroyTexture(target);
            target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, screen.width,
                                       screen.height);
            if (!target)
            {
                log::error(std::string("frame texture could not be made: ") + SDL_GetError());
                useTarget = false;
            }
        }
        if (target)
            SDL_SetRenderTarget(sdl, target);
    }

    void showFrame()
    {
        if (target)
        {
            SDL_SetRenderTarget(sdl, nullptr);
            SDL_RenderCopy(sdl, target, nullptr, nullptr);
        }
        SDL_RenderPresent(sdl);
    }

    /// The texture scale of a sprite for a raster scale: 1 for pixel pictures, else rounded and limited
    /// to the largest texture.
    float textureScale(const Sprite& sprite, float rasterScale) const
    {
        if (!sprite.isVector())
            return 1;
        float largest = static_cast<float>(std::max(sprite.sourceWidth(), sprite.sourceHeight()));
        float scale = std::max(kScaleStep, std::round(rasterScale / kScaleStep) * kScaleStep);
        return std::min(scale, static_cast<float>(maxTextureSize) / largest);
    }

    static int rasterLength(int sourceLength, float scale)
    {
        return std::max(1, static_cast<int>(std::lround(static_cast<float>(sourceLength) * scale)));
    }

    /// The sprite's cached texture if it was made by this renderer.
    std::shared_ptr<SpriteTexture> cacheOf(const Sprite& sprite) const
    {
        auto cached = std::static_pointer_cast<SpriteTexture>(sprite.textureCache);
        bool sameRenderer = cached && !cached->rendererAlive.owner_before(rendererAlive) &&
                            !rendererAlive.owner_before(cached->rendererAlive);
        return sameRenderer ? cached : nullptr;
    }

    /// The sprite's cached texture of this renderer, made (empty) when there is none.
    std::shared_ptr<SpriteTexture> cacheFor(const Sprite& sprite)
    {
        auto cached = cacheOf(sprite);
        if (!cached)
        {
            cached = std::make_shared<SpriteTexture>();
            cached->rendererAlive = rendererAlive;
            sprite.textureCache = cached;
        }
        return cached;
    }

    bool hasTexture(const Sprite& sprite, float scale) const
    {
        auto cached = cacheOf(sprite);
        return cached && cached->texture && cached->version == sprite.version() && cached->scale == scale;
    }

    /// True when the sprite's texture is current and at least as fine as `scale` (a picture made on
    /// the spot, perhaps enlarged, before a prepared one came back).
    bool hasTextureAtLeast(const Sprite& sprite, float scale) const
    {
        auto cached = cacheOf(sprite);
        return cached && cached->texture && cached->version == sprite.version() && cached->scale >= scale;
    }

    /// The sprite's texture for a raster scale (vector sprites) or at source size; made on demand. A
    /// large vector picture is not rasterised on the spot: a quarter-scale one stands in while the
    /// worker makes the full one (drawn from the first frame it is ready in).
    SDL_Texture* textureOf(const SpriteRef& spriteRef, float rasterScale)
    {
        const Sprite& sprite = *spriteRef;
        int width = sprite.sourceWidth(), height = sprite.sourceHeight();
        if (width <= 0 || height <= 0)
            return nullptr;
        float scale = textureScale(sprite, rasterScale);
        if (hasTexture(sprite, scale))
            return static_cast<SpriteTexture*>(sprite.textureCache.get())->texture;
        std::shared_ptr<SpriteTexture> cached = cacheFor(sprite);
        if (sprite.isVector() && cached->pendingScale == scale && cached->texture &&
            cached->version == sprite.version())
            return cached->texture;
        if (sprite.isVector() && static_cast<long>(rasterLength(width, scale)) * rasterLength(height, scale) >
                                     kLargestPictureOnTheSpot)
        {
            if (SDL_Texture* keptTexture = keptPicture(sprite, scale))
            {
                adopt(*cached, keptTexture, sprite, scale);
                return keptTexture;
            }
            if (SDL_Texture* quick = rasterise(sprite, scale / 4))
            {
                adopt(*cached, quick, sprite, scale / 4);
                requestPicture(spriteRef, scale, *cached, true);
                return quick;
            }
        }
        if (!sprite.isVector() && cached->texture && cached->width == width && cached->height == height)
            SDL_UpdateTexture(cached->texture, nullptr, sprite.sourceImage().rgba.data(), width * 4);
        else
        {
            cached->release();
            cached->texture = sprite.isVector() ? rasterise(sprite, scale) : upload(sprite.sourceImage());
            cached->width = width;
            cached->height = height;
            if (!cached->texture)
            {
                log::error("sprite '" + sprite.name() + "' could not be uploaded: " + SDL_GetError());
                sprite.textureCache.reset();
                return nullptr;
            }
            SDL_SetTextureBlendMode(cached->texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(cached->texture, SDL_ScaleModeLinear);
        }
        cached->version = sprite.version();
        cached->scale = scale;
        return cached->texture;
    }

    SDL_Texture* rasterise(const Sprite& sprite, float scale)
    {
        const std::string& text = sprite.svgText();
        int w = rasterLength(sprite.sourceWidth(), scale);
        int h = rasterLength(sprite.sourceHeight(), scale);
        SDL_Surface* surface = sdl::rasteriseSvg(text, w, h);
        return surface ? textureOfSurface(sdl, surface) : nullptr;
    }

    /// The texture of a large picture kept from an earlier run, or null.
    SDL_Texture* keptPicture(const Sprite& sprite, float scale)
    {
        if (!kept)
            return nullptr;
        KeptPicture picture = kept->load(sprite.svgText(), rasterLength(sprite.sourceWidth(), scale),
                                         rasterLength(sprite.sourceHeight(), scale));
        const Image& image = picture.image;
        if (image.empty())
            return nullptr;
        return textureOfPixels(sdl, image.rgba.data(), image.width, image.height, image.width * 4,
                               picture.opaque);
    }

    /// Makes a texture the sprite's picture at a texture scale, drawn blended and sampled linearly.
    void adopt(SpriteTexture& cached, SDL_Texture* texture, const Sprite& sprite, float scale)
    {
        cached.release();
        cached.texture = texture;
        cached.width = sprite.sourceWidth();
        cached.height = sprite.sourceHeight();
        cached.version = sprite.version();
        cached.scale = scale;
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    }

    /// Asks the worker for a vector sprite's picture at a scale (once per scale); one on screen now
    /// goes ahead of the pictures made ahead.
    void requestPicture(const SpriteRef& sprite, float scale, SpriteTexture& cached, bool onScreen = false)
    {
        if (cached.pendingScale == scale)
            return;
        cached.pendingScale = scale;
        if (!worker)
            worker = std::make_unique<RasterWorker>(kept, kLargestPictureOnTheSpot + 1);
        long id = nextJob++;
        waiting[id] = {sprite, scale};
        worker->add(id, sprite->svgText(), rasterLength(sprite->sourceWidth(), scale),
                    rasterLength(sprite->sourceHeight(), scale), onScreen);
    }

    /// Hands the vector sprites without a texture at their scale to the worker.
    void prepare(const std::vector<SpriteRef>& sprites, float pixelsPerUnit)
    {
        for (const SpriteRef& sprite : sprites)
        {
            if (!sprite || !sprite->isVector() || sprite->sourceWidth() <= 0 || sprite->sourceHeight() <= 0)
                continue;
            float scale = textureScale(*sprite, pixelsPerUnit / sprite->pixelsPerUnit());
            if (hasTexture(*sprite, scale))
                continue;
            requestPicture(sprite, scale, *cacheFor(*sprite));
        }
    }

    /// Uploads the pictures the worker has finished, within the upload budget; the rest wait.
    void uploadPrepared()
    {
        if (!worker)
            return;
        auto started = std::chrono::steady_clock::now();
        for (auto& done : worker->takeFinished())
            finished.push_back(std::move(done));
        size_t used = 0;
        while (used < finished.size())
        {
            auto& [id, image] = finished[used++];
            auto found = waiting.find(id);
            if (found == waiting.end())
                continue;
            Waiting prepared = std::move(found->second);
            waiting.erase(found);
            const Sprite& sprite = *prepared.sprite;
            if (auto cached = cacheOf(sprite); cached && cached->pendingScale == prepared.scale)
                cached->pendingScale = 0;
            if (image.empty() || hasTextureAtLeast(sprite, prepared.scale))
                continue;
            if (SDL_Texture* texture =
                    textureOfPixels(sdl, image.rgba.data(), image.width, image.height, image.width * 4))
                adopt(*cacheFor(sprite), texture, sprite, prepared.scale);
            if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                    .count() > kUploadBudgetMs)
                break;
        }
        finished.erase(finished.begin(), finished.begin() + static_cast<std::ptrdiff_t>(used));
    }

    int preparing() const { return static_cast<int>(waiting.size()); }

    /// A live image's texture (updated in place when the image changes, so it keeps its alpha).
    SDL_Texture* upload(const Image& image)
    {
        SDL_Texture* texture = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                                 image.width, image.height);
        if (texture)
            SDL_UpdateTexture(texture, nullptr, image.rgba.data(), image.width * 4);
        return texture;
    }

    /// An upright copy within the frame. Within half a percent of the picture's own size it is drawn at
    /// exactly that size (a plain blit instead of a scaled one), and the part outside the frame is cut
    /// off first: SDL would otherwise scale the whole picture into a temporary surface every frame.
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
        float x0 = std::max(target.x, 0.0f), y0 = std::max(target.y, 0.0f);
        float x1 = std::min(target.x + target.w, static_cast<float>(frameWidth));
        float y1 = std::min(target.y + target.h, static_cast<float>(frameHeight));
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
        SDL_RenderCopyF(sdl, texture, &source, &target);
    }

    /// The software renderer's triangle path samples large textures unevenly (seams along the
    /// diagonal), so rectangles, turned or mirrored, go through its copy path instead. False for a
    /// sheared quad.
    bool copyRectangle(const SDL_Vertex (&v)[4], const SDL_FPoint (&uv)[4], SDL_Color color,
                       SDL_Texture* texture)
    {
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
        SDL_Rect source{static_cast<int>(std::lround(uv[0].x * tw)),
                        static_cast<int>(std::lround(uv[3].y * th)),
                        static_cast<int>(std::lround((uv[1].x - uv[0].x) * tw)),
                        static_cast<int>(std::lround((uv[0].y - uv[3].y) * th))};
        SDL_FPoint centre{(v[0].position.x + v[2].position.x) / 2, (v[0].position.y + v[2].position.y) / 2};
        SDL_FRect target{centre.x - width / 2, centre.y - height / 2, width, height};
        SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
        SDL_SetTextureAlphaMod(texture, color.a);
        double degrees = radians * 180.0 / M_PI;
        if (!mirrored && std::abs(degrees) < 1e-3)
            copyUpright(texture, source, target);
        else
            SDL_RenderCopyExF(sdl, texture, &source, &target, degrees, nullptr,
                              mirrored ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
        return true;
    }

    void drawQuad(const DrawQuad& quad, const Camera& camera, SDL_Texture* texture)
    {
        const Sprite& sprite = *quad.sprite;
        Rect rect = sprite.rect();
        float w = static_cast<float>(sprite.sourceWidth());
        float h = static_cast<float>(sprite.sourceHeight());
        float u0 = rect.x / w, u1 = rect.xMax() / w;
        float vBottom = 1 - rect.y / h, vTop = 1 - rect.yMax() / h;
        const SDL_FPoint uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
        SDL_Color color{channel(quad.color.r), channel(quad.color.g), channel(quad.color.b),
                        channel(quad.color.a)};
        SDL_Vertex vertices[4];
        for (int i = 0; i < 4; ++i)
        {
            Vec3 screen = camera.worldToScreenPoint(quad.corners[i]);
            vertices[i].position = {screen.x, static_cast<float>(frameHeight) - screen.y};
            vertices[i].color = color;
            vertices[i].tex_coord = uv[i];
        }
        if (software && copyRectangle(vertices, uv, color, texture))
            return;
        static const int indices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(sdl, texture, vertices, 4, indices, 6);
    }
};

Renderer::Renderer(Window& window) : window_(window), backend_(std::make_unique<Backend>())
{
    backend_->sdl = static_cast<SDL_Renderer*>(window.nativeRenderer());
    backend_->rendererAlive = window.rendererLifetime();
    SDL_RendererInfo info;
    if (backend_->sdl && SDL_GetRendererInfo(backend_->sdl, &info) == 0)
    {
        backend_->software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        backend_->useTarget = !window.headless() && (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0;
        int largest = std::min(info.max_texture_width, info.max_texture_height);
        if (largest > 0)
            backend_->maxTextureSize = largest;
    }
}

Renderer::~Renderer() = default;

void Renderer::collect(World& world)
{
    entries_.clear();
    int sceneIndex = 0;
    auto visit = [&](auto& self, GameObject& object) -> void
    {
        if (!object.activeSelf())
            return;
        for (int k = 0;; ++k)
        {
            const Drawable* drawable = object.getComponent<Drawable>(k);
            if (!drawable)
                break;
            if (!dynamic_cast<const Component*>(drawable)->enabled())
                continue;
            Entry& entry = entries_.emplace_back();
            entry.drawable = drawable;
            entry.order = drawable->drawOrder();
            entry.sceneIndex = sceneIndex++;
            if (!drawable->buildQuad(entry.quad) || !entry.quad.sprite)
                entries_.pop_back();
        }
        for (GameObject* child : object.children())
            self(self, *child);
    };
    for (GameObject* root : world.roots())
        visit(visit, *root);
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b)
              { return a.order != b.order ? a.order < b.order : a.sceneIndex < b.sceneIndex; });
}

void Renderer::run(World& world)
{
    Backend& b = *backend_;
    quadsDrawn_ = 0;
    if (!b.alive())
        return;
    PixelRect viewport = window_.viewport();
    world.setScreen({viewport.width, viewport.height});
    Camera* camera = Camera::main(world);
    b.prepareFrame(window_.screen(), viewport, camera ? camera->background : Color{0, 0, 0, 1});
    pixelsPerUnit_ = 0;
    if (camera && camera->orthographicSize > 0)
    {
        pixelsPerUnit_ = static_cast<float>(viewport.height) / (2 * camera->orthographicSize);
        collect(world);
        std::unordered_map<const Sprite*, float> enlargements;
        for (Entry& entry : entries_)
        {
            entry.shown = entry.quad.color.a > 0 && camera->intersectsView(boundsOfQuad(entry.quad.corners));
            if (entry.shown && entry.quad.sprite->isVector())
            {
                float& enlargement = enlargements.try_emplace(entry.quad.sprite.get(), 1.0f).first->second;
                enlargement = std::max(enlargement, enlargementFor(stretchOf(entry.quad)));
            }
        }
        for (const Entry& entry : entries_)
        {
            if (!entry.shown)
                continue;
            const Sprite& sprite = *entry.quad.sprite;
            auto enlarged = enlargements.find(&sprite);
            float enlargement = enlarged == enlargements.end() ? 1.0f : enlarged->second;
            SDL_Texture* texture =
                b.textureOf(entry.quad.sprite, pixelsPerUnit_ * enlargement / sprite.pixelsPerUnit());
            if (!texture)
                continue;
            b.drawQuad(entry.quad, *camera, texture);
            ++quadsDrawn_;
        }
        entries_.clear();
    }
    b.showFrame();
    b.uploadPrepared();
    if (!held_.empty() && world.sceneLoads() > heldUntilLoads_)
        held_.clear();
    for (size_t i = 0; i < later_.size();)
    {
        if (later_[i].askedInFrame >= world.frameCount())
        {
            ++i;
            continue;
        }
        auto sprites = std::move(later_[i].sprites);
        later_.erase(later_.begin() + static_cast<std::ptrdiff_t>(i));
        prepare(world, sprites());
    }
}

void Renderer::prepareLater(const World& world, std::function<std::vector<SpriteRef>()> sprites)
{
    later_.push_back({world.frameCount(), std::move(sprites)});
}

void Renderer::prepare(const World& world, const std::vector<SpriteRef>& sprites)
{
    Camera* camera = Camera::main(world);
    if (!backend_->alive() || !camera || camera->orthographicSize <= 0)
        return;
    float pixelsPerUnit = static_cast<float>(window_.viewport().height) / (2 * camera->orthographicSize);
    backend_->prepare(sprites, pixelsPerUnit);
    held_.insert(held_.end(), sprites.begin(), sprites.end());
    heldUntilLoads_ = world.sceneLoads();
}

void Renderer::keepPicturesIn(const std::filesystem::path& folder)
{
    assert(!backend_->worker && "keepPicturesIn is called before the first frame");
    backend_->kept = std::make_shared<const RasterCache>(folder, sdl::rasteriserVersion());
}

int Renderer::preparing() const
{
    return backend_->preparing();
}

Image Renderer::capture(Rect area) const
{
    const Backend& b = *backend_;
    Image image;
    if (!b.alive())
        return image;
    int x0 = std::clamp(static_cast<int>(std::lround(area.x)), 0, b.frameWidth);
    int y0 = std::clamp(static_cast<int>(std::lround(area.y)), 0, b.frameHeight);
    int x1 = std::clamp(static_cast<int>(std::lround(area.xMax())), 0, b.frameWidth);
    int y1 = std::clamp(static_cast<int>(std::lround(area.yMax())), 0, b.frameHeight);
    if (x1 <= x0 || y1 <= y0)
        return image;
    image.width = x1 - x0;
    image.height = y1 - y0;
    image.rgba.resize(static_cast<size_t>(image.width) * image.height * 4);
    SDL_Rect rect{b.game.x + x0, b.game.y + b.frameHeight - y1, image.width, image.height};
    if (b.target)
        SDL_SetRenderTarget(b.sdl, b.target);
    SDL_RenderSetViewport(b.sdl, nullptr);
    if (SDL_RenderReadPixels(b.sdl, &rect, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), image.width * 4) != 0)
    {
        log::error(std::string("frame could not be read: ") + SDL_GetError());
        image = {};
    }
    if (b.target)
        SDL_SetRenderTarget(b.sdl, nullptr);
    return image;
}

Image Renderer::captureScreen() const
{
    return capture(
        {0, 0, static_cast<float>(backend_->frameWidth), static_cast<float>(backend_->frameHeight)});
}

bool savePng(const Image& image, const std::filesystem::path& path)
{
    if (image.empty())
    {
        log::error("empty picture not written to " + path.string());
        return false;
    }
    SDL_Surface* surface = surfaceOfImage(image);
    bool written = surface && IMG_SavePNG(surface, path.c_str()) == 0;
    if (surface)
        SDL_FreeSurface(surface);
    if (!written)
        log::error("picture could not be written to " + path.string() + ": " + SDL_GetError());
    return written;
}

} // namespace engine
