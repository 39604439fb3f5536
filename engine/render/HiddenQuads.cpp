// A quad's reach is cut by the covers of the opaque quads after it, gathered from the last quad back, so
// a frame of n quads with k opaque upright ones costs about n × k rectangle cuts. A quad left with
// nothing is hidden; a plain blit hidden but for a quarter of its reach or less is drawn as a piece per
// part left, each clipped to it (a plain blit cut by a clip gives exactly its pixels there), so that a
// picture under a slightly smaller opaque one costs only its uncovered strips. Others are drawn whole as
// soon as any of them shows: cut around every small opaque picture over it, a background would change
// its pieces, and so damage all it reaches, whenever one of them moves.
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

/// Neither turned nor mirrored (the top-left corner above the bottom-left one, on screen).
bool isUpright(const TexturedQuad& quad)
{
    const Vec2 along = quad.corners[1] - quad.corners[0], up = quad.corners[3] - quad.corners[0];
    return along.x > 0 && up.y < 0 && std::abs(along.y) <= 1e-3f && std::abs(up.x) <= 1e-3f;
}

/// `area` without `cover`: up to four rectangles (the bands above and below, the sides between).
void subtract(PixelRect area, PixelRect cover, std::vector<PixelRect>& into)
{
    const PixelRect common = intersection(area, cover);
    if (common.width <= 0 || common.height <= 0)
    {
        into.push_back(area);
        return;
    }
    auto add = [&](int x, int y, int w, int h)
    {
        if (w > 0 && h > 0)
            into.push_back({x, y, w, h});
    };
    add(area.x, area.y, area.width, common.y - area.y);
    add(area.x, common.y + common.height, area.width, area.y + area.height - common.y - common.height);
    add(area.x, common.y, common.x - area.x, common.height);
    add(common.x + common.width, common.y, area.x + area.width - common.x - common.width, common.height);
}

long long areaOf(std::span<const PixelRect> parts)
{
    long long area = 0;
    for (PixelRect part : parts)
        area += static_cast<long long>(part.width) * part.height;
    return area;
}

/// Pieces of a quad shown apart, at most; more and it is drawn whole.
constexpr size_t kMostPieces = 4;

/// The parts of `reach` that no cover hides (none: hidden wholly), or nothing when they come to more than
/// kMostPieces rectangles.
std::optional<std::vector<PixelRect>> uncovered(PixelRect reach, std::span<const PixelRect> covers)
{
    std::vector<PixelRect> parts;
    if (reach.width > 0 && reach.height > 0)
        parts.push_back(reach);
    for (PixelRect cover : covers)
    {
        std::vector<PixelRect> left;
        for (PixelRect part : parts)
            subtract(part, cover, left);
        if (left.size() > kMostPieces)
            return std::nullopt;
        parts = std::move(left);
    }
    return parts;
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
    std::vector<std::vector<PixelRect>> shownParts(quads.size());
    std::vector<bool> cut(quads.size(), false);
    std::vector<PixelRect> covers;
    for (size_t i = quads.size(); i-- > 0;)
    {
        std::optional<std::vector<PixelRect>> parts = uncovered(reachOf(quads[i], game), covers);
        cut[i] = parts.has_value();
        shownParts[i] = parts ? std::move(*parts) : std::vector<PixelRect>{reachOf(quads[i], game)};
        if (shownParts[i].empty())
            continue;
        if (std::optional<PixelRect> cover = opaqueCover(quads[i], device, game))
            covers.push_back(*cover);
    }
    std::vector<TexturedQuad> shown;
    shown.reserve(quads.size());
    for (size_t i = 0; i < quads.size(); ++i)
    {
        if (shownParts[i].empty())
            continue;
        const PixelRect whole[] = {reachOf(quads[i], game)};
        if (!cut[i] || 4 * areaOf(shownParts[i]) > areaOf(whole) || !device.cutsCleanly(quads[i]))
        {
            shown.push_back(quads[i]);
            continue;
        }
        for (PixelRect part : shownParts[i])
        {
            TexturedQuad piece = quads[i];
            piece.clip = part;
            shown.push_back(piece);
        }
    }
    return shown;
}

} // namespace engine
