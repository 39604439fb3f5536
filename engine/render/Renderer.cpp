// Textures are cached on the sprites (Sprite::textureCache): one per sprite, made for the renderer's
// current raster scale and the sprite's version. A vector sprite is rasterised for the screen's pixels
// per world unit, so its texture's size follows the screen while its world size stays the same; one
// drawn much larger than its world size (a picture stretched over the view) is rasterised for the
// largest size it is drawn at this frame, in half-octave steps so that a growing picture re-rasterises
// a few times rather than every frame. A cached texture dies with its sprite, or with the device,
// whichever goes first. The game is drawn into the device's viewport (the whole frame, or its centred
// part of a supported shape when the frame is narrower than 4:3 or wider than 21:9); drawing, the world's
// screen and captures all count pixels from its corner.
//
// Prepared sprites (a scene's pictures made while a loading screen shows) are rasterised by a
// RasterWorker and uploaded after a frame is shown, a few milliseconds' worth per frame; a sprite drawn
// before its picture comes back is rasterised on the spot as usual and the late picture is dropped.
// A large picture is never rasterised on the spot: a quarter-scale stand-in is drawn until the worker's
// full picture is ready, so no frame waits for one. Large pictures can be kept on disk between runs
// (keepPicturesIn): one found there is drawn at once, the next start's splash included.
// A page about to open (the photo page, a second after the photo) can have its pictures made ahead at
// the sizes it will draw them at (prepareDrawn): its drawables' quads are placed as a frame would place
// them, so its first frame copies them as they are instead of scaling its textures.
//
// Memory: a sprite's texture goes at the end of a frame that drew the sprite only from pictures made
// for its drawn size; when it is needed again, such a picture stands in (stretched) while the worker
// makes it, so no frame rasterises it anew. Pictures for drawn sizes that the first frame of a new
// scene does not draw go with the scene that drew them; within a scene they are kept a while after
// their last use (a dragged item comes back to its size), and the last one of a sprite whose texture
// went stays with the scene.
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/HiddenQuads.h"
#include "engine/render/ImageResample.h"
#include "engine/render/RasterCache.h"
#include "engine/render/RasterWorker.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/SvgStretch.h"
#include "engine/render/TextureScale.h"
#include "engine/render/TiledTexture.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <optional>
#include <thread>
#include <unordered_map>

namespace engine
{

namespace
{

/// Upload time a frame spends on prepared pictures, at least one picture a frame.
constexpr double kUploadBudgetMs = 2;
/// Time a frame spends freeing the sprites a scene load left behind, at least one sprite a frame.
constexpr double kFreeBudgetMs = 1;
/// Pixels of the largest picture rasterised in the frame that first draws it (about 512 × 512);
/// larger ones come from the worker.
constexpr long kLargestPictureOnTheSpot = 512L * 512;
/// Pixels of the longest side of a picture the renderer makes (kept in tiles beyond the device's largest
/// texture); a larger one is rasterised smaller and drawn scaled.
constexpr int kLargestTiledPicture = 8192;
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

/// The raster scale of each sprite in a list of quads: screen pixels per sprite pixel, enlarged for the
/// most stretched of its quads.
class RasterScales
{
  public:
    RasterScales(const std::vector<DrawItem>& items, float pixelsPerUnit) : pixelsPerUnit_(pixelsPerUnit)
    {
        for (const DrawItem& item : items)
            if (item.quad.sprite->isVector())
            {
                float& enlargement = enlargements_.try_emplace(item.quad.sprite.get(), 1.0f).first->second;
                enlargement = std::max(enlargement, enlargementFor(stretchOf(item.quad)));
            }
    }

    float of(const Sprite& sprite) const
    {
        auto enlarged = enlargements_.find(&sprite);
        float enlargement = enlarged == enlargements_.end() ? 1.0f : enlarged->second;
        return pixelsPerUnit_ * enlargement / sprite.pixelsPerUnit();
    }

  private:
    float pixelsPerUnit_;
    std::unordered_map<const Sprite*, float> enlargements_;
};

/// A vector sprite's picture rasterised at a size it is drawn at upright, other than its texture's.
struct ShownPicture
{
    int width = 0, height = 0;
    long version = -1;
    /// Null until the size has been drawn in two frames running (or asked for ahead, prepareDrawn), and
    /// while the worker makes it.
    std::unique_ptr<Texture> texture;
    /// The texture has no alpha (a pixel picture's is updated in place while that stays so).
    bool opaque = false;
    long long firstDrawn = 0;
    long long lastDrawn = 0;
    bool pending = false;
    /// Made ahead for a page not shown yet (Renderer::prepareDrawn) and not drawn since: kept until it is
    /// drawn or the scene goes, however many frames pass before.
    bool awaited = false;
    /// A pixel picture's next version being resampled on a thread, and that version.
    std::future<Image> resample;
    long resampling = -1;
    /// The picture being resampled is not a live one (camera): finishResampling waits for it.
    bool resamplingStill = false;
};

struct SpriteTexture
{
    std::weak_ptr<void> deviceAlive;
    std::unique_ptr<Texture> texture;
    long version = -1;
    float scale = 0;
    int width = 0;
    int height = 0;
    /// The scale the worker is making this sprite's picture at (0: none asked for); meanwhile the
    /// texture may be a quick smaller one.
    float pendingScale = 0;
    /// The last frame that drew the texture itself.
    long long textureDrawn = 0;
    std::vector<ShownPicture> shown;
    /// In Textures::withShown.
    bool listedWithShown = false;
    /// Let go of (Renderer::letGo) and not drawn or prepared by name since: scene preloads pass it by.
    bool letGone = false;

    void dropTexture()
    {
        texture.reset();
        version = -1;
        scale = 0;
    }

    /// The most recently drawn picture for a drawn size of the sprite's version, now drawn in `frame`
    /// in the texture's place; null when there is none.
    const Texture* standIn(long spriteVersion, long long frame)
    {
        ShownPicture* best = nullptr;
        for (ShownPicture& picture : shown)
            if (picture.texture && picture.version == spriteVersion &&
                (!best || picture.lastDrawn > best->lastDrawn))
                best = &picture;
        if (!best)
            return nullptr;
        best->lastDrawn = frame;
        return best->texture.get();
    }
};

/// The size in whole pixels a quad covers when it is upright (or mirrored, or a quarter turn off none),
/// or nothing for a turned quad.
std::optional<Screen> uprightSize(const TexturedQuad& quad)
{
    Vec2 along = quad.corners[1] - quad.corners[0];
    Vec2 up = quad.corners[3] - quad.corners[0];
    if (std::abs(along.y) > 0.01f || std::abs(up.x) > 0.01f)
        return std::nullopt;
    return Screen{static_cast<int>(std::lround(std::abs(along.x))),
                  static_cast<int>(std::lround(std::abs(up.y)))};
}

/// True when a picture of `own` pixels is drawn at `drawn` without scaling (the device's plain blit).
bool drawnAsItIs(int drawn, int own)
{
    return drawnAtOwnSize(static_cast<float>(drawn), static_cast<float>(own));
}

/// The SVG text of a sprite that fills a texture of width × height pixels exactly: scaled to whole
/// pixels, a picture's last row or column would otherwise be partly covered, and the whole picture
/// blended on every frame as one with transparent pixels.
std::string svgFilling(const Sprite& sprite, int width, int height)
{
    std::string filling = svgStretchedTo(sprite.svgText(), width, height);
    return filling.empty() ? sprite.svgText() : filling;
}

/// Frames a picture made for a drawn size is kept after it was last drawn.
constexpr long long kShownPictureFrames = 120;

/// Screen pixels per world unit through an orthographic camera on a game `height` pixels tall; 0 without
/// one.
float pixelsPerUnitThrough(const Camera* camera, int height)
{
    return camera && camera->orthographicSize > 0
               ? static_cast<float>(height) / (2 * camera->orthographicSize)
               : 0.0f;
}

} // namespace

struct Renderer::Textures
{
    RenderDevice& device;
    std::weak_ptr<void> deviceAlive;
    int maxTextureSize;
    int largestPicture;

    /// A prepared sprite whose picture is being rasterised, by job id.
    struct Waiting
    {
        SpriteRef sprite;
        float scale;
        /// A picture for a drawn size (ShownPicture) when not zero.
        Screen shown{0, 0};
        /// Asked for by Renderer::prepareDrawn.
        bool ahead = false;
    };
    std::unique_ptr<RasterWorker> worker;
    /// Large pictures kept between runs (none when not asked for).
    std::shared_ptr<const RasterCache> kept;
    std::unordered_map<long, Waiting> waiting;
    std::vector<std::pair<long, Image>> finished;
    long nextJob = 0;
    /// Sprites drawn from a picture for their drawn size in the frame being drawn.
    std::vector<std::shared_ptr<SpriteTexture>> drawnShown;
    /// Sprites that made pictures for drawn sizes (those still alive).
    std::vector<std::weak_ptr<SpriteTexture>> withShown;

    explicit Textures(RenderDevice& drawingOn)
        : device(drawingOn), deviceAlive(drawingOn.lifetime()), maxTextureSize(drawingOn.maxTextureSize()),
          largestPicture(std::max(maxTextureSize, kLargestTiledPicture))
    {
    }

    bool alive() const { return !deviceAlive.expired(); }

    float scaleFor(const Sprite& sprite, float rasterScale) const
    {
        return textureScale(sprite, rasterScale, largestPicture);
    }

    /// The sprite's cached texture if it was made on this device.
    std::shared_ptr<SpriteTexture> cacheOf(const Sprite& sprite) const
    {
        auto cached = std::static_pointer_cast<SpriteTexture>(sprite.textureCache);
        bool sameDevice = cached && !cached->deviceAlive.owner_before(deviceAlive) &&
                          !deviceAlive.owner_before(cached->deviceAlive);
        return sameDevice ? cached : nullptr;
    }

    /// The sprite's cached texture of this device, made (empty) when there is none.
    std::shared_ptr<SpriteTexture> cacheFor(const Sprite& sprite)
    {
        auto cached = cacheOf(sprite);
        if (!cached)
        {
            cached = std::make_shared<SpriteTexture>();
            cached->deviceAlive = deviceAlive;
            sprite.textureCache = cached;
        }
        return cached;
    }

    bool hasTexture(const Sprite& sprite, float scale) const
    {
        auto cached = cacheOf(sprite);
        return cached && cached->texture && cached->version == sprite.version() && cached->scale == scale;
    }

    /// The sprite's current texture for a raster scale when it is made; null otherwise (nothing is made).
    const Texture* madeTexture(const Sprite& sprite, float rasterScale) const
    {
        auto cached = cacheOf(sprite);
        const bool current = cached && cached->texture && cached->version == sprite.version() &&
                             (!sprite.isVector() || cached->scale == scaleFor(sprite, rasterScale));
        return current ? cached->texture.get() : nullptr;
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
    const Texture* textureOf(const SpriteRef& spriteRef, float rasterScale, long long frame)
    {
        const Sprite& sprite = *spriteRef;
        int width = sprite.sourceWidth(), height = sprite.sourceHeight();
        if (width <= 0 || height <= 0)
            return nullptr;
        float scale = scaleFor(sprite, rasterScale);
        std::shared_ptr<SpriteTexture> cached = cacheFor(sprite);
        cached->textureDrawn = frame;
        cached->letGone = false;
        if (hasTexture(sprite, scale))
            return cached->texture.get();
        if (sprite.isVector() && cached->pendingScale == scale && cached->texture &&
            cached->version == sprite.version())
            return cached->texture.get();
        if (sprite.isVector() && !cached->texture)
            if (const Texture* standIn = cached->standIn(sprite.version(), frame))
            {
                requestPicture(spriteRef, scale, *cached, true);
                return standIn;
            }
        if (sprite.isVector() && static_cast<long>(rasterLength(width, scale)) * rasterLength(height, scale) >
                                     kLargestPictureOnTheSpot)
        {
            if (std::unique_ptr<Texture> keptTexture = keptPicture(sprite, scale))
                return adopt(*cached, std::move(keptTexture), sprite, scale);
            std::string ignored;
            if (std::unique_ptr<Texture> quick = rasterise(sprite, scale / 4, ignored))
            {
                const Texture* shown = adopt(*cached, std::move(quick), sprite, scale / 4);
                requestPicture(spriteRef, scale, *cached, true);
                return shown;
            }
        }
        if (!sprite.isVector() && cached->texture && cached->width == width && cached->height == height)
            updatePicture(device, *cached->texture, sprite.sourceImage());
        else
        {
            cached->texture.reset();
            std::string error;
            cached->texture =
                sprite.isVector() ? rasterise(sprite, scale, error) : upload(sprite.sourceImage(), error);
            cached->width = width;
            cached->height = height;
            if (!cached->texture)
            {
                log::error("sprite '" + sprite.name() + "' could not be uploaded: " + error);
                sprite.textureCache.reset();
                return nullptr;
            }
        }
        cached->version = sprite.version();
        cached->scale = scale;
        return cached->texture.get();
    }

    /// A vector sprite's texture at a texture scale, rasterised now; null (with the reason in `error`)
    /// on failure.
    std::unique_ptr<Texture> rasterise(const Sprite& sprite, float scale, std::string& error)
    {
        const int width = rasterLength(sprite.sourceWidth(), scale),
                  height = rasterLength(sprite.sourceHeight(), scale);
        Image image = rasterizer()->rasteriseSvg(svgFilling(sprite, width, height), width, height, error);
        return image.empty() ? nullptr : upload(image, error, TextureAlpha::Detect);
    }

    /// A texture of an image; null (with the reason in `error`) on failure. Pixel pictures keep their
    /// alpha, so that a live image can be updated in place.
    std::unique_ptr<Texture> upload(const Image& image, std::string& error,
                                    TextureAlpha alpha = TextureAlpha::Keep)
    {
        std::unique_ptr<Texture> texture = makePicture(device, image, alpha);
        if (!texture)
            error = device.lastError();
        return texture;
    }

    /// The texture of a large picture kept from an earlier run, read straight into it, or null.
    std::unique_ptr<Texture> keptPicture(const Sprite& sprite, float scale)
    {
        if (!kept)
            return nullptr;
        const int width = rasterLength(sprite.sourceWidth(), scale),
                  height = rasterLength(sprite.sourceHeight(), scale);
        KeptFile file = kept->open(svgFilling(sprite, width, height), width, height);
        if (!file.found())
            return nullptr;
        return makePictureWritten(device, width, height,
                                  file.opaque() ? TextureAlpha::Opaque : TextureAlpha::Keep,
                                  [&file](std::span<std::uint8_t> rgba) { return file.read(rgba); });
    }

    /// Makes a texture the sprite's picture at a texture scale; returns it.
    const Texture* adopt(SpriteTexture& cached, std::unique_ptr<Texture> texture, const Sprite& sprite,
                         float scale)
    {
        cached.texture = std::move(texture);
        cached.width = sprite.sourceWidth();
        cached.height = sprite.sourceHeight();
        cached.version = sprite.version();
        cached.scale = scale;
        return cached.texture.get();
    }

    /// The sprite's picture made for the size an upright quad draws it at in frame `frame`, when that
    /// differs from its texture's size and was drawn in the frame before too; null otherwise (the
    /// texture is drawn scaled meanwhile). A vector picture comes from the worker: a scene's first
    /// frames ask for dozens of them at once (its buttons, cells and panels), tens of milliseconds.
    const Texture* shownPicture(const SpriteRef& spriteRef, Screen size, float rasterScale, long long frame)
    {
        const Sprite& sprite = *spriteRef;
        const Texture* shown = pictureForDrawnSize(spriteRef, size, rasterScale, frame);
        if (shown)
            drawnShown.push_back(cacheOf(sprite));
        return shown;
    }

    const Texture* pictureForDrawnSize(const SpriteRef& spriteRef, Screen size, float rasterScale,
                                       long long frame)
    {
        const Sprite& sprite = *spriteRef;
        std::shared_ptr<SpriteTexture> cached = cacheOf(sprite);
        bool added = false;
        ShownPicture* found = cached ? shownEntry(*cached, sprite, size, rasterScale, frame, added) : nullptr;
        if (!found || added)
            return nullptr;
        ShownPicture& picture = *found;
        picture.awaited = false;
        if (picture.texture && picture.version == sprite.version())
            return picture.texture.get();
        if (picture.pending || picture.firstDrawn == frame)
            return nullptr;
        if (!sprite.isVector())
            return resampledPicture(picture, sprite);
        requestVectorShown(picture, spriteRef, false);
        return nullptr;
    }

    /// The sprite's picture for a size it is drawn at in `frame` (added when `added`), or null when that
    /// size needs none (its texture's own size, or one too large).
    ShownPicture* shownEntry(SpriteTexture& cached, const Sprite& sprite, Screen size, float rasterScale,
                             long long frame, bool& added)
    {
        const float scale = scaleFor(sprite, rasterScale);
        if (size.width <= 0 || size.height <= 0 || size.width > largestPicture ||
            size.height > largestPicture ||
            (drawnAsItIs(size.width, rasterLength(sprite.sourceWidth(), scale)) &&
             drawnAsItIs(size.height, rasterLength(sprite.sourceHeight(), scale))))
            return nullptr;
        forgetShown(cached, frame, kShownPictureFrames);
        auto found = std::find_if(cached.shown.begin(), cached.shown.end(),
                                  [&](const ShownPicture& p)
                                  { return p.width == size.width && p.height == size.height; });
        added = found == cached.shown.end();
        if (!added)
        {
            found->lastDrawn = frame;
            return &*found;
        }
        if (!cached.listedWithShown)
            withShown.push_back(cacheOf(sprite));
        cached.listedWithShown = true;
        ShownPicture& picture = cached.shown.emplace_back();
        picture.width = size.width;
        picture.height = size.height;
        picture.firstDrawn = picture.lastDrawn = frame;
        return &picture;
    }

    /// Asks the worker for a vector sprite's picture at a drawn size.
    void requestVectorShown(ShownPicture& picture, const SpriteRef& sprite, bool ahead)
    {
        std::string stretched = svgStretchedTo(sprite->svgText(), picture.width, picture.height);
        if (stretched.empty())
            return;
        picture.version = sprite->version();
        picture.pending = true;
        requestShown(sprite, {picture.width, picture.height}, std::move(stretched), ahead);
    }

    /// Has the worker make a vector sprite's picture for a size it is about to be drawn at, unless it is
    /// made or being made.
    void prepareShown(const SpriteRef& sprite, Screen size, float rasterScale, long long frame)
    {
        bool added = false;
        ShownPicture* picture = shownEntry(*cacheFor(*sprite), *sprite, size, rasterScale, frame, added);
        if (!picture || picture->pending || (picture->texture && picture->version == sprite->version()))
            return;
        picture->awaited = true;
        requestVectorShown(*picture, sprite, true);
    }

    /// Has a pixel sprite resampled on a thread for a size it is about to be drawn at (a photo on a page
    /// not shown yet), unless that version is resampled or being resampled.
    void prepareResampled(const SpriteRef& sprite, Screen size, float rasterScale, long long frame)
    {
        bool added = false;
        ShownPicture* picture = shownEntry(*cacheFor(*sprite), *sprite, size, rasterScale, frame, added);
        if (!picture)
            return;
        picture->awaited = true;
        resampledPicture(*picture, *sprite);
    }

    /// A pixel picture resampled to the drawn size on a thread, once per version of the sprite (a live
    /// camera image is scaled once per camera frame, not once per drawn frame): its last resampled
    /// version (or null: the source stretched) shows while its newest one is made, so a photo or a
    /// camera frame costs the main thread only its upload.
    const Texture* resampledPicture(ShownPicture& picture, const Sprite& sprite)
    {
        if (sprite.sourceImage().empty())
            return nullptr;
        if (picture.resample.valid() &&
            picture.resample.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
            adoptResampled(picture, picture.resample.get(), picture.resampling);
        if (!picture.resample.valid() && picture.version != sprite.version())
        {
            picture.resampling = sprite.version();
            picture.resamplingStill = !sprite.isLive();
            picture.resample =
                std::async(std::launch::async, [source = sprite.sourceImage(), w = picture.width,
                                                h = picture.height] { return resampled(source, w, h); });
        }
        return picture.texture.get();
    }

    void adoptResampled(ShownPicture& picture, Image image, long version)
    {
        bool opaque = isOpaque(image);
        if (picture.texture && picture.opaque == opaque)
            updatePicture(device, *picture.texture, image);
        else
            picture.texture = makePicture(device, image, opaque ? TextureAlpha::Opaque : TextureAlpha::Keep);
        picture.opaque = opaque;
        picture.version = version;
    }

    void requestShown(const SpriteRef& sprite, Screen size, std::string stretched, bool ahead)
    {
        if (!worker)
            worker = std::make_unique<RasterWorker>(kept, kLargestPictureOnTheSpot + 1);
        long id = nextJob++;
        waiting[id] = {sprite, 0, size, ahead};
        worker->add(id, std::move(stretched), size.width, size.height, true);
    }

    /// Takes a finished picture for a drawn size.
    void adoptShown(const Waiting& prepared, Image image)
    {
        auto cached = cacheOf(*prepared.sprite);
        if (!cached)
            return;
        for (ShownPicture& picture : cached->shown)
            if (picture.pending && picture.width == prepared.shown.width &&
                picture.height == prepared.shown.height)
            {
                picture.pending = false;
                if (!image.empty())
                    picture.texture = makePicture(device, image, TextureAlpha::Detect);
            }
    }

    /// Asks the worker for a vector sprite's picture at a scale (once per scale); one on screen now
    /// goes ahead of the pictures made ahead.
    void requestPicture(const SpriteRef& sprite, float scale, SpriteTexture& cached, bool onScreen = false,
                        bool keep = false)
    {
        if (cached.pendingScale == scale)
            return;
        cached.pendingScale = scale;
        if (!worker)
            worker = std::make_unique<RasterWorker>(kept, kLargestPictureOnTheSpot + 1);
        long id = nextJob++;
        waiting[id] = {sprite, scale};
        const int width = rasterLength(sprite->sourceWidth(), scale),
                  height = rasterLength(sprite->sourceHeight(), scale);
        worker->add(id, svgFilling(*sprite, width, height), width, height, onScreen, keep);
    }

    /// Hands the vector sprites without a texture at their scale to the worker, the smallest first:
    /// a small picture the worker has not made by the first frame that draws it is rasterised in that
    /// frame, while a large one only costs a quarter-scale stand-in (the backgrounds take 40 ms each).
    void prepare(const std::vector<SpriteRef>& sprites, float pixelsPerUnit, bool keep)
    {
        std::vector<std::pair<long, SpriteRef>> wanted;
        for (const SpriteRef& sprite : sprites)
        {
            if (!sprite || !sprite->isVector() || sprite->sourceWidth() <= 0 || sprite->sourceHeight() <= 0)
                continue;
            float scale = scaleFor(*sprite, pixelsPerUnit / sprite->pixelsPerUnit());
            cacheFor(*sprite)->letGone = false;
            if (!hasTexture(*sprite, scale))
                wanted.emplace_back(static_cast<long>(rasterLength(sprite->sourceWidth(), scale)) *
                                        rasterLength(sprite->sourceHeight(), scale),
                                    sprite);
        }
        std::stable_sort(wanted.begin(), wanted.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [pixels, sprite] : wanted)
            requestPicture(sprite, scaleFor(*sprite, pixelsPerUnit / sprite->pixelsPerUnit()),
                           *cacheFor(*sprite), false, keep);
    }

    /// Uploads the pictures the worker has finished, within `budgetMs` (at least one); the rest wait.
    void uploadPrepared(double budgetMs = kUploadBudgetMs)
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
            if (prepared.shown.width > 0)
            {
                adoptShown(prepared, std::move(image));
                continue;
            }
            if (auto cached = cacheOf(sprite); cached && cached->pendingScale == prepared.scale)
                cached->pendingScale = 0;
            if (image.empty() || hasTextureAtLeast(sprite, prepared.scale))
                continue;
            if (std::unique_ptr<Texture> texture = makePicture(device, image, TextureAlpha::Detect))
                adopt(*cacheFor(sprite), std::move(texture), sprite, prepared.scale);
            image = Image{};
            if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                    .count() > budgetMs)
                break;
        }
        finished.erase(finished.begin(), finished.begin() + static_cast<std::ptrdiff_t>(used));
    }

    /// At the end of a frame: the textures of sprites drawn only from pictures for their drawn sizes
    /// go.
    void dropTexturesDrawnOnlyAtOtherSizes(long long frame)
    {
        for (const std::shared_ptr<SpriteTexture>& cached : drawnShown)
            if (cached->textureDrawn != frame && cached->texture && cached->pendingScale == 0)
                cached->dropTexture();
        drawnShown.clear();
    }

    /// A sprite's pictures for drawn sizes go once not drawn for `keptFrames` frames (sizes seen once
    /// but not made yet after one frame).
    /// Within a scene, a sprite whose texture went keeps its last drawn picture: the next drawing at
    /// that size (the photo page opened again) finds it.
    static void forgetShown(SpriteTexture& cached, long long frame, long long keptFrames)
    {
        const ShownPicture* last = nullptr;
        if (!cached.texture && keptFrames > 0)
            for (const ShownPicture& picture : cached.shown)
                if (picture.texture && (!last || picture.lastDrawn > last->lastDrawn))
                    last = &picture;
        std::erase_if(cached.shown,
                      [&](const ShownPicture& p)
                      {
                          return &p != last && !(p.awaited && keptFrames > 0) &&
                                 p.lastDrawn < frame - (p.texture || p.pending ? keptFrames
                                                                               : std::min(keptFrames, 1LL));
                      });
    }

    /// Every sprite's pictures for drawn sizes not drawn for `keptFrames` frames go (0: those this
    /// frame did not draw, at the first frame of a scene).
    void forgetShownOfAll(long long frame, long long keptFrames)
    {
        std::erase_if(withShown,
                      [&](const std::weak_ptr<SpriteTexture>& weak)
                      {
                          std::shared_ptr<SpriteTexture> cached = weak.lock();
                          if (!cached)
                              return true;
                          forgetShown(*cached, frame, keptFrames);
                          cached->listedWithShown = !cached->shown.empty();
                          return !cached->listedWithShown;
                      });
    }

    void letGo(const Sprite& sprite)
    {
        std::shared_ptr<SpriteTexture> cached = cacheOf(sprite);
        if (!cached)
            return;
        std::erase_if(waiting, [&](const auto& job) { return job.second.sprite.get() == &sprite; });
        cached->pendingScale = 0;
        cached->dropTexture();
        cached->shown.clear();
        cached->letGone = true;
    }

    bool letGone(const Sprite& sprite) const
    {
        std::shared_ptr<SpriteTexture> cached = cacheOf(sprite);
        return cached && cached->letGone;
    }

    int preparing() const { return static_cast<int>(waiting.size()); }

    int preparingAhead() const
    {
        return static_cast<int>(
            std::count_if(waiting.begin(), waiting.end(), [](const auto& job) { return job.second.ahead; }));
    }

    /// Waits for the still pictures being resampled on threads and takes them in.
    void finishResampling()
    {
        for (const std::weak_ptr<SpriteTexture>& listed : withShown)
            if (std::shared_ptr<SpriteTexture> cached = listed.lock())
                for (ShownPicture& picture : cached->shown)
                    if (picture.resample.valid() && picture.resamplingStill)
                        adoptResampled(picture, picture.resample.get(), picture.resampling);
    }

    /// Waits until the worker has made every queued picture or `deadline` passes, then uploads all it made.
    void finishPreparing(std::chrono::steady_clock::time_point deadline)
    {
        if (!worker)
            return;
        for (;;)
        {
            for (auto& done : worker->takeFinished())
                finished.push_back(std::move(done));
            if (worker->pending() == 0 || std::chrono::steady_clock::now() >= deadline)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        uploadPrepared(std::numeric_limits<double>::infinity());
    }
};

Renderer::Renderer(RenderDevice& device) : device_(device), textures_(std::make_unique<Textures>(device)) {}

Renderer::~Renderer() = default;

void Renderer::run(World& world)
{
    quadsDrawn_ = 0;
    redrawnPixels_ = 0;
    ++frame_;
    if (!textures_->alive())
        return;
    PixelRect viewport = device_.viewport();
    Camera* camera = Camera::main(world);
    game_ = viewport;
    pixelsPerUnit_ = pixelsPerUnitThrough(camera, viewport.height);
    quads_.clear();
    if (camera && camera->orthographicSize > 0)
        placeQuads(world, *camera);
    redrawnPixels_ = presenter_.show(device_, game_, camera ? camera->background : Color{0, 0, 0, 1},
                                     withoutHidden(quads_, device_, {game_.width, game_.height}));
    quads_.clear();
    textures_->dropTexturesDrawnOnlyAtOtherSizes(frame_);
    textures_->forgetShownOfAll(frame_, world.sceneLoads() != drawnLoads_ ? 0 : kShownPictureFrames);
    drawnLoads_ = world.sceneLoads();
    textures_->uploadPrepared();
    freeRetiredSprites(kFreeBudgetMs);
    if (!held_.empty() && world.sceneLoads() > heldUntilLoads_)
        held_.clear();
    prepareRequested(world);
}

void Renderer::placeQuads(World& world, const Camera& camera)
{
    collectDrawList(world, items_);
    cullDrawList(items_, camera);
    sortDrawList(items_);
    RasterScales rasterScales(items_, pixelsPerUnit_);
    for (const DrawItem& item : items_)
    {
        const float rasterScale = rasterScales.of(*item.quad.sprite);
        TexturedQuad placed = placeOnScreen(item.quad, camera, game_.height, nullptr);
        if (std::optional<Screen> size = uprightSize(placed))
            placed.texture = textures_->shownPicture(item.quad.sprite, *size, rasterScale, frame_);
        if (!placed.texture)
            placed.texture = textures_->textureOf(item.quad.sprite, rasterScale, frame_);
        if (!placed.texture)
            continue;
        placePicture(placed, quads_);
        ++quadsDrawn_;
    }
    items_.clear();
}

void Renderer::prepareTurns(World& world)
{
    Camera* camera = Camera::main(world);
    const int gameHeight = device_.viewport().height;
    const float pixelsPerUnit = pixelsPerUnitThrough(camera, gameHeight);
    if (!textures_->alive() || pixelsPerUnit <= 0)
        return;
    collectDrawList(world, items_);
    cullDrawList(items_, *camera);
    std::vector<TexturedQuad> quads;
    for (const DrawItem& item : items_)
    {
        TexturedQuad placed = placeOnScreen(item.quad, *camera, gameHeight, nullptr);
        placed.texture =
            textures_->madeTexture(*item.quad.sprite, pixelsPerUnit / item.quad.sprite->pixelsPerUnit());
        if (placed.texture)
            placePicture(placed, quads);
    }
    items_.clear();
    device_.prepareQuads(quads);
}

void Renderer::prepareRequested(World& world)
{
    lastRequestFrame_ = world.frameCount();
    for (size_t i = 0; i < later_.size();)
    {
        std::optional<std::vector<SpriteRef>> sprites;
        if (later_[i].askedInFrame >= world.frameCount() || !(sprites = later_[i].sprites()))
        {
            ++i;
            continue;
        }
        later_.erase(later_.begin() + static_cast<std::ptrdiff_t>(i));
        std::erase_if(*sprites,
                      [&](const SpriteRef& sprite) { return sprite && textures_->letGone(*sprite); });
        prepare(world, *sprites);
    }
}

void Renderer::prepareLater(const World& world,
                            std::function<std::optional<std::vector<SpriteRef>>()> sprites)
{
    later_.push_back({world.frameCount(), std::move(sprites)});
}

void Renderer::prepare(const World& world, const std::vector<SpriteRef>& sprites, bool keptBetweenRuns)
{
    const float pixelsPerUnit = pixelsPerUnitThrough(Camera::main(world), device_.viewport().height);
    if (!textures_->alive() || pixelsPerUnit <= 0)
        return;
    textures_->prepare(sprites, pixelsPerUnit, keptBetweenRuns);
    held_.insert(held_.end(), sprites.begin(), sprites.end());
    heldUntilLoads_ = world.sceneLoads();
}

void Renderer::prepareDrawn(World& world, GameObject& root)
{
    Camera* camera = Camera::main(world);
    const PixelRect viewport = device_.viewport();
    const float pixelsPerUnit = pixelsPerUnitThrough(camera, viewport.height);
    if (!textures_->alive() || pixelsPerUnit <= 0)
        return;
    std::vector<DrawItem> items;
    collectDrawListOf(root, items);
    // A picture still clear (a flash about to fade in) is drawn at the same size once it shows.
    for (DrawItem& item : items)
        item.quad.color.a = 1;
    cullDrawList(items, *camera);
    RasterScales rasterScales(items, pixelsPerUnit);
    for (const DrawItem& item : items)
    {
        std::optional<Screen> size = uprightSize(placeOnScreen(item.quad, *camera, viewport.height, nullptr));
        if (!size)
            continue;
        const float rasterScale = rasterScales.of(*item.quad.sprite);
        if (item.quad.sprite->isVector())
            textures_->prepareShown(item.quad.sprite, *size, rasterScale, frame_);
        else
            textures_->prepareResampled(item.quad.sprite, *size, rasterScale, frame_);
    }
}

void Renderer::keepPicturesIn(const std::filesystem::path& folder)
{
    assert(!textures_->worker && "keepPicturesIn is called before the first frame");
    textures_->kept = std::make_shared<const RasterCache>(folder, rasterizer()->version());
}

Renderer::HeldPictures Renderer::held(const Sprite& sprite) const
{
    std::shared_ptr<SpriteTexture> cached = textures_->cacheOf(sprite);
    if (!cached)
        return {};
    auto made = std::count_if(cached->shown.begin(), cached->shown.end(),
                              [](const ShownPicture& picture) { return picture.texture != nullptr; });
    return {cached->texture != nullptr, static_cast<int>(made)};
}

void Renderer::letGo(const Sprite& sprite)
{
    textures_->letGo(sprite);
}

int Renderer::maxTextureSize() const
{
    return textures_->maxTextureSize;
}

int Renderer::largestPicture() const
{
    return textures_->largestPicture;
}

void Renderer::finishPreparing(std::chrono::milliseconds longest)
{
    if (textures_->alive())
        textures_->finishPreparing(std::chrono::steady_clock::now() + longest);
}

void Renderer::finishResampling()
{
    if (textures_->alive())
        textures_->finishResampling();
}

int Renderer::preparingDrawn() const
{
    return textures_->preparingAhead();
}

int Renderer::preparing() const
{
    auto reading =
        std::count_if(later_.begin(), later_.end(),
                      [&](const LaterRequest& request) { return request.askedInFrame < lastRequestFrame_; });
    return textures_->preparing() + static_cast<int>(reading);
}

Image Renderer::capture(Rect area) const
{
    if (!textures_->alive())
        return {};
    int x0 = std::clamp(static_cast<int>(std::lround(area.x)), 0, game_.width);
    int y0 = std::clamp(static_cast<int>(std::lround(area.y)), 0, game_.height);
    int x1 = std::clamp(static_cast<int>(std::lround(area.xMax())), 0, game_.width);
    int y1 = std::clamp(static_cast<int>(std::lround(area.yMax())), 0, game_.height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    presenter_.redrawWhole();
    Image image = device_.readPixels({x0, game_.height - y1, x1 - x0, y1 - y0});
    if (image.empty())
        log::error("frame could not be read: " + device_.lastError());
    return image;
}

Image Renderer::captureScreen() const
{
    return capture({0, 0, static_cast<float>(game_.width), static_cast<float>(game_.height)});
}

} // namespace engine
