// Sprite loading and the sprite cache. SVG sources keep their text so the renderer can rasterise them
// for the screen's scale; loading reads only the size from the root element's width and height (plain
// or "px" numbers), and the source image at 1 pixel per user unit is rasterised when first asked for.
// An SVG whose size is given otherwise is rasterised at load, as a PNG is. The cache holds every loaded
// sprite until releaseUnusedSprites finds nobody else holding it. A sprite file is outside data: it must be a
// regular file within kMaxSpriteFileBytes, declare no more than kMaxSpritePixels (checked in the PNG or
// SVG header, before anything is decoded) and, as an SVG, end with its closing tag. An installed SVG is
// packed with Zstandard (NAME.svg.zst) and unpacked at load, within the same limit; its text, and so the
// raster cache's hash of it, is the source file's.
#include "engine/render/Sprite.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Zstd.h"
#include "engine/render/Rasterizer.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine
{

namespace
{

std::unordered_map<std::string, SpriteRef>& spriteCache()
{
    static std::unordered_map<std::string, SpriteRef> cache;
    return cache;
}

/// Sprites the cache has forgotten and nobody holds, waiting to be freed.
std::vector<SpriteRef>& retiredSprites()
{
    static std::vector<SpriteRef> retired;
    return retired;
}

std::shared_ptr<Image> shared(Image image)
{
    return image.empty() ? nullptr : std::make_shared<Image>(std::move(image));
}

/// A length attribute of the root element in pixels: a whole number, alone or followed by "px".
std::optional<int> svgLength(const std::string& root, const char* attribute)
{
    std::string key = std::string(" ") + attribute + "=";
    size_t at = root.find(key);
    if (at == std::string::npos || at + key.size() >= root.size())
        return std::nullopt;
    char quote = root[at + key.size()];
    if (quote != '"' && quote != '\'')
        return std::nullopt;
    size_t begin = at + key.size() + 1;
    size_t end = root.find(quote, begin);
    if (end == std::string::npos)
        return std::nullopt;
    std::string value = root.substr(begin, end - begin);
    if (value.size() > 2 && value.compare(value.size() - 2, 2, "px") == 0)
        value.resize(value.size() - 2);
    if (value.empty() || value.size() > 6 || value.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    int length = std::atoi(value.c_str());
    return length > 0 ? std::optional<int>(length) : std::nullopt;
}

/// Width and height of an SVG from its root element, when both are plain pixel numbers.
std::optional<std::pair<int, int>> svgSize(const std::string& text)
{
    size_t open = text.find("<svg");
    if (open == std::string::npos)
        return std::nullopt;
    size_t close = text.find('>', open);
    if (close == std::string::npos)
        return std::nullopt;
    std::string root = text.substr(open, close - open);
    for (char& c : root)
        if (c == '\n' || c == '\t' || c == '\r')
            c = ' ';
    auto width = svgLength(root, "width");
    auto height = svgLength(root, "height");
    if (!width || !height)
        return std::nullopt;
    return std::make_pair(*width, *height);
}

/// Why a picture of width × height cannot be a sprite; empty when it can.
std::string sizeProblem(std::int64_t width, std::int64_t height)
{
    if (width * height <= kMaxSpritePixels)
        return {};
    return "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " is larger than " +
           std::to_string(kMaxSpritePixels) + " pixels";
}

/// The width and height a PNG's header declares.
std::optional<std::pair<std::int64_t, std::int64_t>> pngSize(const std::string& bytes)
{
    constexpr std::string_view kSignature = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 24 || bytes.compare(0, kSignature.size(), kSignature) != 0)
        return std::nullopt;
    auto bigEndian = [&](size_t at)
    {
        std::int64_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
        return value;
    };
    return std::pair{bigEndian(16), bigEndian(20)};
}

/// The sprite of a file, or null with the reason in `problem`.
SpriteRef readSprite(const std::string& name, const std::filesystem::path& path, std::string& problem)
{
    std::optional<std::string> bytes = readRegularFile(path, kMaxSpriteFileBytes, &problem);
    const bool packed = path.extension() == ".zst";
    if (bytes && packed)
        bytes = unpackZstd(*bytes, kMaxSpriteFileBytes, &problem);
    if (!bytes)
        return nullptr;
    std::string svgText;
    if (packed || path.extension() == ".svg")
    {
        if (bytes->rfind("</svg>") == std::string::npos)
        {
            problem = "cut short (no closing </svg>)";
            return nullptr;
        }
        if (auto size = svgSize(*bytes))
        {
            if (problem = sizeProblem(size->first, size->second); !problem.empty())
                return nullptr;
            Rect whole{0, 0, static_cast<float>(size->first), static_cast<float>(size->second)};
            return std::make_shared<const Sprite>(name, nullptr, whole, Vec2{0.5f, 0.5f},
                                                  Sprite::kPixelsPerUnit, std::move(*bytes));
        }
        svgText = *bytes;
    }
    else if (auto size = pngSize(*bytes))
        if (problem = sizeProblem(size->first, size->second); !problem.empty())
            return nullptr;
    std::shared_ptr<Image> image = shared(rasterizer()->decode(*bytes, problem));
    if (!image)
        return nullptr;
    if (problem = sizeProblem(image->width, image->height); !problem.empty())
        return nullptr;
    Rect whole{0, 0, static_cast<float>(image->width), static_cast<float>(image->height)};
    return std::make_shared<const Sprite>(name, std::move(image), whole, Vec2{0.5f, 0.5f},
                                          Sprite::kPixelsPerUnit, std::move(svgText));
}

} // namespace

Sprite::Sprite(std::string name, std::shared_ptr<const Image> source, Rect rect, Vec2 pivot,
               float pixelsPerUnit, std::string svgText)
    : name_(std::move(name)), source_(std::move(source)), rect_(rect), pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0 ? pixelsPerUnit : kPixelsPerUnit), svgText_(std::move(svgText))
{
    if (!source_ && !svgText_.empty())
    {
        width_ = static_cast<int>(std::lround(rect_.xMax()));
        height_ = static_cast<int>(std::lround(rect_.yMax()));
        return;
    }
    if (!source_)
        source_ = std::make_shared<const Image>();
    width_ = source_->width;
    height_ = source_->height;
}

const Image& Sprite::sourceImage() const
{
    if (!source_)
    {
        std::string error;
        std::shared_ptr<Image> image = shared(rasterizer()->rasteriseSvg(svgText_, width_, height_, error));
        if (!image)
            log::error("sprite '" + name_ + "' could not be rasterised: " + error);
        source_ = image ? std::move(image) : std::make_shared<const Image>();
    }
    return *source_;
}

void Sprite::replaceImage(std::shared_ptr<const Image> source)
{
    source_ = source ? std::move(source) : std::make_shared<const Image>();
    width_ = source_->width;
    height_ = source_->height;
    rect_ = {0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    svgText_.clear();
    ++version_;
}

SpriteRef loadSprite(const std::string& name)
{
    auto& cache = spriteCache();
    if (auto it = cache.find(name); it != cache.end())
        return it->second;
    SpriteRef sprite = readSpriteResource(name);
    if (sprite)
        cache.emplace(name, sprite);
    return sprite;
}

SpriteRef cacheSprite(SpriteRef sprite)
{
    return spriteCache().try_emplace(sprite->name(), std::move(sprite)).first->second;
}

SpriteRef readSpriteResource(const std::string& name)
{
    std::optional<std::filesystem::path> path = findResource(name, ResourceKind::Sprite);
    if (!path)
    {
        if (isSafeResourceName(name))
            log::error("sprite '" + name + "' not found");
        return nullptr;
    }
    std::string problem;
    SpriteRef sprite = readSprite(name, *path, problem);
    if (!sprite)
        log::error("sprite '" + name + "' could not be read from " + path->string() + ": " + problem);
    return sprite;
}

SpriteRef spriteFromImage(const std::string& name, std::shared_ptr<const Image> image, Rect rect, Vec2 pivot,
                          float pixelsPerUnit)
{
    return std::make_shared<const Sprite>(name, std::move(image), rect, pivot, pixelsPerUnit);
}

void releaseUnusedSprites()
{
    auto& cache = spriteCache();
    for (auto it = cache.begin(); it != cache.end();)
        it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
}

void retireUnusedSprites()
{
    auto& cache = spriteCache();
    for (auto it = cache.begin(); it != cache.end();)
    {
        if (it->second.use_count() > 1)
        {
            ++it;
            continue;
        }
        retiredSprites().push_back(std::move(it->second));
        it = cache.erase(it);
    }
}

size_t freeRetiredSprites(double budgetMs)
{
    auto& retired = retiredSprites();
    const auto started = std::chrono::steady_clock::now();
    while (!retired.empty())
    {
        retired.pop_back();
        if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count() >=
            budgetMs)
            break;
    }
    return retired.size();
}

} // namespace engine
