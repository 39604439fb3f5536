// Sprite loading and the sprite cache. SVG sources keep their text so the renderer can rasterise them
// again for the screen's scale; their source image is rasterised once at 1 pixel per user unit. The
// cache holds every loaded sprite until releaseUnusedSprites finds nobody else holding it.
#include "engine/Sprite.h"

#include "engine/Log.h"
#include "engine/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace engine
{

namespace
{

// Keyed by resource name. Only sprites that loaded are entered, so an entry is never null.
std::unordered_map<std::string, SpriteRef>& spriteCache()
{
    static std::unordered_map<std::string, SpriteRef> cache;
    return cache;
}

// Takes ownership of the surface and frees it on every path, so the caller must not use it
// afterwards. Returns null when the conversion fails.
std::shared_ptr<Image> imageFromSurface(SDL_Surface* surface)
{
    // RGBA32 means the bytes lie in memory as R, G, B, A on any byte order, which is the layout
    // Image is filled with.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba)
        return nullptr;
    auto image = std::make_shared<Image>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(static_cast<size_t>(rgba->w) * rgba->h * 4);
    SDL_LockSurface(rgba);
    const auto* rows = static_cast<const std::uint8_t*>(rgba->pixels);
    // Rows are copied one by one because SDL may pad them: pitch is the distance between rows in
    // bytes and can be larger than width × 4, while the image's buffer has no gaps.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->pixel(0, y), rows + static_cast<size_t>(y) * rgba->pitch,
                    static_cast<size_t>(rgba->w) * 4);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Returns null for a file that cannot be read or decoded, and for an image without pixels. Logging
// is left to loadSprite.
SpriteRef readSprite(const std::string& name, const std::filesystem::path& path)
{
    std::string svgText;
    SDL_Surface* surface = nullptr;
    if (path.extension() == ".svg")
    {
        auto text = readFile(path);
        if (!text)
            return nullptr;
        svgText = std::move(*text);
        // SDL reads straight from svgText's memory, so the string must stay unchanged until the
        // load returns; it is moved into the sprite only at the end. The final 1 lets SDL_image
        // close the stream itself.
        surface = IMG_Load_RW(SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size())), 1);
    }
    else
        surface = IMG_Load(path.c_str());
    if (!surface)
        return nullptr;
    std::shared_ptr<Image> image = imageFromSurface(surface);
    if (!image || image->empty())
        return nullptr;
    // Computed before the call below, which moves the image away.
    Rect whole{0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
    return std::make_shared<const Sprite>(name, std::move(image), whole, Vec2{0.5f, 0.5f},
                                          Sprite::kPixelsPerUnit, std::move(svgText));
}

} // namespace

// A null source becomes an empty image, so the other methods can use source_ without a check. A
// scale of 0 or less would be useless as a divisor and is replaced by the default.
Sprite::Sprite(std::string name, std::shared_ptr<const Image> source, Rect rect, Vec2 pivot,
               float pixelsPerUnit, std::string svgText)
    : name_(std::move(name)), source_(source ? std::move(source) : std::make_shared<const Image>()),
      rect_(rect), pivot_(pivot), pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : kPixelsPerUnit),
      svgText_(std::move(svgText))
{
}

// The rectangle is reset to the whole new image, while pivot and pixels per unit stay.
void Sprite::replaceImage(std::shared_ptr<const Image> source)
{
    source_ = source ? std::move(source) : std::make_shared<const Image>();
    rect_ = {0, 0, static_cast<float>(source_->width), static_cast<float>(source_->height)};
    // The old text no longer describes the picture, and keeping it would let the renderer
    // rasterise the replaced image again.
    svgText_.clear();
    // Lets a holder that remembers the earlier number notice that the picture changed.
    ++version_;
}

// Returns the cached sprite when there is one, so repeated calls share one object. A failure gives
// null and is not cached, so the next call searches and reads again.
SpriteRef loadSprite(const std::string& name)
{
    auto& cache = spriteCache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    std::optional<std::filesystem::path> path = findResource(name, ResourceKind::Sprite);
    if (!path)
    {
        // A name that fails this check also returns null, but without a message from here.
        if (isSafeResourceName(name))
            log::error("sprite '" + name + "' not found");
        return nullptr;
    }
    SpriteRef sprite = readSprite(name, *path);
    if (!sprite)
    {
        log::error("sprite '" + name + "' could not be read: " + SDL_GetError());
        return nullptr;
    }
    cache.emplace(name, sprite);
    return sprite;
}

// The result stays out of the cache: a later loadSprite with the same name does not find it, and
// it lives only as long as its holders.
SpriteRef spriteFromImage(const std::string& name, std::shared_ptr<const Image> image, Rect rect, Vec2 pivot,
                          float pixelsPerUnit)
{
    return std::make_shared<const Sprite>(name, std::move(image), rect, pivot, pixelsPerUnit);
}

// A count of 1 means the cache holds the last reference. Raw pointers and references do not count,
// so code that keeps one across this call must hold a SpriteRef as well.
void releaseUnusedSprites()
{
    auto& cache = spriteCache();
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
}

} // namespace engine
