// A quad is tested against the covers of the opaque quads after it, gathered from the last quad back,
// so a frame of n quads with k opaque upright ones costs n × k rectangle tests (a few dozen at most).
#include "engine/render/HiddenQuads.h"

#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

PixelRect intersection(PixelRect a, PixelRect b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

bool contains(PixelRect outer, PixelRect inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

/// Neither turned nor mirrored (the top-left corner above the bottom-left one, on screen).
bool isUpright(const TexturedQuad& quad)
{
    const Vec2 along = quad.corners[1] - quad.corners[0], up = quad.corners[3] - quad.corners[0];
    return along.x > 0 && up.y < 0 && std::abs(along.y) <= 1e-3f && std::abs(up.x) <= 1e-3f;
}

} // namespace

std::optional<PixelRect> opaqueCover(const TexturedQuad& quad, const RenderDevice& device, Screen game)
{
    if (!quad.texture || !quad.texture->opaque() || quad.color.a != 255 || !isUpright(quad))
        return std::nullopt;
    const TexturedQuad drawn = device.drawnAs(quad);
    float x0 = drawn.corners[0].x, x1 = x0, y0 = drawn.corners[0].y, y1 = y0;
    for (const Vec2& corner : drawn.corners)
    {
        x0 = std::min(x0, corner.x), x1 = std::max(x1, corner.x);
        y0 = std::min(y0, corner.y), y1 = std::max(y1, corner.y);
    }
    PixelRect bounds{0, 0, game.width, game.height};
    if (quad.clip)
        bounds = intersection(bounds, *quad.clip);
    x0 = std::max(x0, static_cast<float>(bounds.x));
    y0 = std::max(y0, static_cast<float>(bounds.y));
    x1 = std::min(x1, static_cast<float>(bounds.x + bounds.width));
    y1 = std::min(y1, static_cast<float>(bounds.y + bounds.height));
    if (!(x1 > x0 && y1 > y0))
        return std::nullopt;
    // A scaled copy, cut to the frame and its clip, lands on whole pixels that may end up to two pixels
    // short of its rectangle's far edges.
    const int shortfall = device.cutsCleanly(quad) ? 0 : 2;
    const int left = static_cast<int>(std::ceil(x0)), top = static_cast<int>(std::ceil(y0));
    const int right = static_cast<int>(std::floor(x1)) - shortfall,
              bottom = static_cast<int>(std::floor(y1)) - shortfall;
    if (right <= left || bottom <= top)
        return std::nullopt;
    return PixelRect{left, top, right - left, bottom - top};
}

std::vector<TexturedQuad> withoutHidden(std::span<const TexturedQuad> quads, const RenderDevice& device,
                                        Screen game)
{
    std::vector<bool> hidden(quads.size(), false);
    std::vector<PixelRect> covers;
    for (size_t i = quads.size(); i-- > 0;)
    {
        const PixelRect reach = reachOf(quads[i], game);
        hidden[i] = reach.width <= 0 || reach.height <= 0 ||
                    std::any_of(covers.begin(), covers.end(),
                                [&](PixelRect cover) { return contains(cover, reach); });
        if (hidden[i])
            continue;
        if (std::optional<PixelRect> cover = opaqueCover(quads[i], device, game))
            covers.push_back(*cover);
    }
    std::vector<TexturedQuad> shown;
    shown.reserve(quads.size());
    for (size_t i = 0; i < quads.size(); ++i)
        if (!hidden[i])
            shown.push_back(quads[i]);
    return shown;
}

} // namespace engine
