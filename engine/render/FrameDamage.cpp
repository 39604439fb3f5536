// A pixel's colour is the background drawn over by the quads that reach it, in order. When every quad
// of one frame equals the quad at its place in the other, or reaches neither that pixel nor its
// counterpart's, the pixel is the same in both. So the lists are matched by their common start and end,
// the middle pairwise when both middles are as long (a quad moved, faded or turned), else as a whole (a
// quad came or went), and the damage is where the unmatched quads reach, then and now.
//
// Quads that a device cannot cut cleanly (scaled or turned copies, whose pixels depend on where the clip
// cuts them) must be redrawn whole, so an area grows over each such quad it touches; areas that come to
// overlap are merged, until neither changes.
#include "engine/render/FrameDamage.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace engine
{

namespace
{

/// Pixels beyond a quad's corners that filtering and turning may still touch. A turned picture is
/// copied from a texture two transparent pixels wider on each side than its turned box (rounded up),
/// placed at its rectangle's truncated corner and its truncated size: up to five pixels beyond the box
/// of its corners.
constexpr int kReachMargin = 5;
/// More areas than this are redrawn as the one rectangle holding them.
constexpr size_t kMostAreas = 24;

PixelRect intersection(PixelRect a, PixelRect b)
{
    int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    int x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect unite(PixelRect a, PixelRect b)
{
    int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

bool contains(PixelRect outer, PixelRect inner)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
           inner.y + inner.height <= outer.y + outer.height;
}

bool isEmpty(PixelRect r)
{
    return r.width <= 0 || r.height <= 0;
}

void add(std::vector<PixelRect>& areas, PixelRect area)
{
    if (!isEmpty(area))
        areas.push_back(area);
}

/// The areas with those that overlap merged, none overlapping: each area absorbs the kept ones it
/// overlaps, again and again as it grows, before it is kept.
std::vector<PixelRect> disjoint(std::span<const PixelRect> areas)
{
    std::vector<PixelRect> kept;
    for (PixelRect area : areas)
    {
        for (auto it = kept.begin(); it != kept.end();)
            if (overlaps(*it, area))
            {
                area = unite(area, *it);
                kept.erase(it);
                it = kept.begin();
            }
            else
                ++it;
        kept.push_back(area);
    }
    return kept;
}

/// Grows each area over the uncut quads it touches; true when any grew.
bool growOver(std::vector<PixelRect>& areas, std::span<const PixelRect> uncut)
{
    bool grown = false;
    for (PixelRect& area : areas)
        for (PixelRect reach : uncut)
            if (overlaps(area, reach) && !contains(area, reach))
            {
                area = unite(area, reach);
                grown = true;
            }
    return grown;
}

} // namespace

std::vector<DrawnQuad> drawnQuads(std::span<const TexturedQuad> quads, const RenderDevice& device)
{
    std::vector<DrawnQuad> drawn;
    drawn.reserve(quads.size());
    for (const TexturedQuad& quad : quads)
        drawn.push_back({device.drawnAs(quad), quad.texture ? quad.texture->pixelsId() : 0});
    return drawn;
}

bool overlaps(PixelRect a, PixelRect b)
{
    return !isEmpty(intersection(a, b));
}

PixelRect reachOf(const TexturedQuad& quad, Screen game)
{
    float x0 = quad.corners[0].x, x1 = x0, y0 = quad.corners[0].y, y1 = y0;
    for (const Vec2& corner : quad.corners)
    {
        x0 = std::min(x0, corner.x), x1 = std::max(x1, corner.x);
        y0 = std::min(y0, corner.y), y1 = std::max(y1, corner.y);
    }
    PixelRect whole{0, 0, game.width, game.height};
    // Far beyond the game's part (or not a number), a quad reaches all of it rather than overflow.
    if (!(x0 > -1e6f && y0 > -1e6f && x1 < 1e6f && y1 < 1e6f))
        return quad.clip ? intersection(*quad.clip, whole) : whole;
    int left = static_cast<int>(std::floor(x0)) - kReachMargin;
    int top = static_cast<int>(std::floor(y0)) - kReachMargin;
    int right = static_cast<int>(std::ceil(x1)) + kReachMargin;
    int bottom = static_cast<int>(std::ceil(y1)) + kReachMargin;
    PixelRect reach = intersection({left, top, right - left, bottom - top}, whole);
    return quad.clip ? intersection(reach, *quad.clip) : reach;
}

std::vector<PixelRect> damagedAreas(std::span<const DrawnQuad> before, std::span<const DrawnQuad> after,
                                    Screen game, const std::function<bool(const TexturedQuad&)>& cutsCleanly)
{
    size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    size_t end = 0;
    while (end < before.size() - start && end < after.size() - start &&
           before[before.size() - 1 - end] == after[after.size() - 1 - end])
        ++end;
    std::span<const DrawnQuad> oldMiddle = before.subspan(start, before.size() - start - end);
    std::span<const DrawnQuad> newMiddle = after.subspan(start, after.size() - start - end);
    std::vector<PixelRect> areas;
    const bool pairwise = oldMiddle.size() == newMiddle.size();
    for (size_t i = 0; i < oldMiddle.size(); ++i)
        if (!pairwise || !(oldMiddle[i] == newMiddle[i]))
            add(areas, reachOf(oldMiddle[i].quad, game));
    for (size_t i = 0; i < newMiddle.size(); ++i)
        if (!pairwise || !(oldMiddle[i] == newMiddle[i]))
            add(areas, reachOf(newMiddle[i].quad, game));
    if (areas.empty())
        return areas;
    std::vector<PixelRect> uncut;
    for (const DrawnQuad& drawn : after)
        if (!cutsCleanly(drawn.quad))
            add(uncut, reachOf(drawn.quad, game));
    do
    {
        if (areas.size() > kMostAreas)
            areas = {std::accumulate(areas.begin() + 1, areas.end(), areas.front(), unite)};
        areas = disjoint(areas);
    } while (growOver(areas, uncut));
    return areas;
}

} // namespace engine
