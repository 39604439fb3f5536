// Sprite loading and the sprite cache. SVG sources keep their text so the renderer can rasterise them
// for the screen's scale; loading reads only the size from the root element's width and height (plain
// or "px" numbers), and the source image at 1 pixel per user unit is rasterised when first asked for.
// An SVG whose size is given otherwise is rasterised at load, as a PNG is. The cache holds every loaded
// sprite until releaseUnusedSprites finds nobody else holding it.
#include "engine/render/Sprite.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include "engine/platform/sdl/SdlPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <unordered_map>

namespace engine
{

namespace
{

std::unordered_map<std::string, SpriteRef>& spriteCache()
{
    static std::unordered_map<std::string, SpriteRef> cache;
    return cache;
}

std::shared_ptr<Image> imageFromSurface(SDL_Surface* surface)
{
    Image image = sdl::takeImage(surface);
    return image.empty() ? nullptr : std::make_shared<Image>(std::move(image));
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

std::shared_ptr<Image> rasteriseSvg(const std::string& text, int width, int height)
{
    SDL_Surface* surface = sdl::rasteriseSvg(text, width, height);
    return surface ? imageFromSurface(surface) : nullptr;
}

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
        if (auto size = svgSize(svgText))
        {
            Rect whole{0, 0, static_cast<float>(size->first), static_cast<float>(size->second)};
            return std::make_shared<const Sprite>(name, nullptr, whole, Vec2{0.5f, 0.5f},
                                                  Sprite::kPixelsPerUnit, std::move(svgText));
        }
        surface = IMG_Load_RW(SDL_RWFromConstMem(svgText.data(), static_cast<int>(svgText.size())), 1);
    }
    else
        surface = IMG_Load(path.c_str());
    if (!surface)
        return nullptr;
    std::shared_ptr<Image> image = imageFromSurface(surface);
    if (!image || image->empty())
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
        std::shared_ptr<Image> image = rasteriseSvg(svgText_, width_, height_);
        if (!image)
            log::error("sprite '" + name_ + "' could not be rasterised: " + SDL_GetError());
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
    std::optional<std::filesystem::path> path = findResource(name, ResourceKind::Sprite);
    if (!path)
    {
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

} // namespace engine
