// Outline tracing works on pixel edges. The transparent pixels reachable from the image border (4-connected)
// are the outside; everything else is filled, so holes vanish and every 4-connected filled region has one
// simple outer outline. Each region is traced from its first pixel in reading order by walking its
// boundary edges with the region on the right (y down); at a corner where two regions touch diagonally the
// walk turns to stay on its own pixel, which keeps the outlines simple.
//
// Splitting uses ear clipping followed by one Hertel-Mehlhorn pass: each inner diagonal is dropped when the
// two pieces it separates form a convex piece of at most the allowed number of corners.
#include "engine/physics/Outline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

namespace engine
{

namespace
{

float cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

float dot(Vec2 a, Vec2 b)
{
    return a.x * b.x + a.y * b.y;
}

/// Sine-like turn test at b, scale-free: > 0 for a left turn (y up).
float turn(Vec2 a, Vec2 b, Vec2 c)
{
    Vec2 e1 = b - a;
    Vec2 e2 = c - b;
    float scale = e1.length() * e2.length();
    // Dividing by both lengths leaves the sine of the turn, so long and short edges share one
    // threshold. A zero-length edge gives 0, which reads as collinear.
    return scale > 0 ? cross(e1, e2) / scale : 0;
}

constexpr float kCollinearSine = 1e-5f;

/// A polygon as the indices of its corners in a list of points.
using Piece = std::vector<size_t>;

// ---- tracing -------------------------------------------------------------------------------------

struct Mask
{
    int width = 0;
    int height = 0;
    // One entry per pixel, row by row, with (x, y) at y * width + x. While labelling, -2 marks a
    // pixel not reached yet; none is left when labelRegions returns.
    std::vector<int> label;
    int& operator[](int i) { return label[static_cast<size_t>(i)]; }
    int operator[](int i) const { return label[static_cast<size_t>(i)]; }
    int at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? -1 : (*this)[y * width + x];
    }
};

/// Labels the filled regions: -1 outside, 0.. region numbers in reading order of their first pixels.
Mask labelRegions(const Image& image, float alphaThreshold, int& regionCount)
{
    Mask mask{image.width, image.height,
              std::vector<int>(static_cast<size_t>(image.width) * static_cast<size_t>(image.height), -2)};
    // The comparison with this limit is strict: a threshold of 0.5 gives 127.5, so alpha 128 is
    // opaque and 127 is not.
    const float limit = alphaThreshold * 255.0f;
    std::vector<int> stack;
    auto opaque = [&](int i) { return image.rgba[static_cast<size_t>(i) * 4 + 3] > limit; };
    // Takes only transparent pixels, so the flood stops at opaque ones. Labelling on the push, not
    // on the pop, lets a pixel enter the stack at most once.
    auto pushOutside = [&](int x, int y)
    {
        int i = y * mask.width + x;
        if (mask[i] == -2 && !opaque(i))
        {
            mask[i] = -1;
            stack.push_back(i);
        }
    };
    // Empties the shared stack and offers the four side neighbours of each pixel to push, which
    // decides whether they join. The explicit stack avoids deep recursion on large areas.
    auto floodFrom = [&](auto&& push)
    {
        while (!stack.empty())
        {
            int i = stack.back();
            stack.pop_back();
            int x = i % mask.width, y = i / mask.width;
            if (x > 0)
                push(x - 1, y);
            if (x + 1 < mask.width)
                push(x + 1, y);
            if (y > 0)
                push(x, y - 1);
            if (y + 1 < mask.height)
                push(x, y + 1);
        }
    };
    for (int x = 0; x < mask.width; ++x)
    {
        pushOutside(x, 0);
        pushOutside(x, mask.height - 1);
    }
    for (int y = 0; y < mask.height; ++y)
    {
        pushOutside(0, y);
        pushOutside(mask.width - 1, y);
    }
    floodFrom(pushOutside);

    regionCount = 0;
    // Pixels still at -2 are opaque, or transparent but cut off from the border, so a hole is
    // filled along with its surroundings. Scanning upwards makes each start the first pixel of its
    // region in reading order, which traceOutlines relies on.
    for (int start = 0; start < static_cast<int>(mask.label.size()); ++start)
    {
        if (mask[start] != -2)
            continue;
        const int region = regionCount++;
        auto pushRegion = [&](int x, int y)
        {
            int i = y * mask.width + x;
            if (mask[i] == -2)
            {
                mask[i] = region;
                stack.push_back(i);
            }
        };
        pushRegion(start % mask.width, start / mask.width);
        floodFrom(pushRegion);
    }
    return mask;
}

// Walks from pixel corner to pixel corner. Directions 0 to 3 are right, down, left and up, so d +
// 1 turns right and d + 3 turns left. The start must be the region's first pixel in reading order:
// the pixels directly above and left of it are not in the region, so the walk can set off along
// its top edge from its top-left corner.
OutlinePolygon traceRegion(const Mask& mask, int region, int startX, int startY)
{
    static constexpr int dx[4] = {1, 0, -1, 0};
    static constexpr int dy[4] = {0, 1, 0, -1};
    OutlinePolygon corners;
    int x = startX, y = startY, d = 0;
    do
    {
        x += dx[d];
        y += dy[d];
        const int right = (d + 1) % 4;
        const int rx = dx[right], ry = dy[right];
        // These are the two pixels in front of corner (x, y), on either side of the line ahead.
        // Heading right at corner (3, 2), the right-hand pixel is (3, 2) and the left-hand one (3,
        // 1). The sums before halving are 0 or -2, so the division is exact.
        const bool aheadRight = mask.at(x + (dx[d] + rx - 1) / 2, y + (dy[d] + ry - 1) / 2) == region;
        const bool aheadLeft = mask.at(x + (dx[d] - rx - 1) / 2, y + (dy[d] - ry - 1) / 2) == region;
        // With no region pixel ahead on the right the boundary turns right, whatever lies on the
        // left. With both pixels filled the way is blocked and it turns left; otherwise it goes
        // straight on.
        const int next = !aheadRight ? right : (aheadLeft ? (d + 3) % 4 : d);
        // Straight steps add no corner. A single pixel at (0, 0) gives (1, 0), (1, 1), (0, 1), (0,
        // 0): the start corner comes last, because the walk turns there on its return.
        if (next != d)
            corners.push_back({static_cast<float>(x), static_cast<float>(y)});
        d = next;
    } while (x != startX || y != startY || d != 0);
    return corners;
}

// ---- simplification ------------------------------------------------------------------------------

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b)
{
    Vec2 ab = b - a;
    float lengthSquared = dot(ab, ab);
    // The place of the nearest point along the segment, clamped to its ends. When a and b coincide
    // it stays 0 and the distance to a results.
    float t = lengthSquared > 0 ? std::clamp(dot(p - a, ab) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    return (p - (a + ab * t)).length();
}

// Marks the corners between from and to that must stay; the caller marks the two ends. Indices run
// forwards and wrap around, so a span may lead from a high index back to 0.
void keepFarPoints(const OutlinePolygon& polygon, size_t from, size_t to, float tolerance,
                   std::vector<bool>& keep)
{
    const size_t n = polygon.size();
    std::vector<std::pair<size_t, size_t>> spans{{from, to}};
    while (!spans.empty())
    {
        auto [a, b] = spans.back();
        spans.pop_back();
        // Stays at -1 for a span with no corners inside, which no positive tolerance lets through.
        // A split therefore lies strictly between a and b, and the spans keep shrinking.
        float farthest = -1;
        size_t split = a;
        for (size_t i = (a + 1) % n; i != b; i = (i + 1) % n)
        {
            float distance = distanceToSegment(polygon[i], polygon[a], polygon[b]);
            if (distance > farthest)
            {
                farthest = distance;
                split = i;
            }
        }
        if (farthest > tolerance)
        {
            keep[split] = true;
            spans.push_back({a, split});
            spans.push_back({split, b});
        }
    }
}

// A closed polygon has no ends to start from, so corner 0 and the corner farthest from it are kept
// and the two chains between them are reduced separately. If neither chain strays beyond the
// tolerance, just those two corners come back.
OutlinePolygon douglasPeucker(const OutlinePolygon& polygon, float tolerance)
{
    const size_t n = polygon.size();
    size_t opposite = 0;
    float farthest = -1;
    for (size_t i = 1; i < n; ++i)
        if (float distance = (polygon[i] - polygon[0]).length(); distance > farthest)
        {
            farthest = distance;
            opposite = i;
        }
    std::vector<bool> keep(n, false);
    keep[0] = keep[opposite] = true;
    keepFarPoints(polygon, 0, opposite, tolerance, keep);
    keepFarPoints(polygon, opposite, 0, tolerance, keep);
    OutlinePolygon result;
    for (size_t i = 0; i < n; ++i)
        if (keep[i])
            result.push_back(polygon[i]);
    return result;
}

// Touching counts as crossing. Each of d1 to d4 tells on which side of one segment an end of the
// other lies: opposite signs in both pairs mean a proper crossing, while 0 puts the end on the
// line and the box test decides whether it is on the segment.
bool segmentsCross(Vec2 a, Vec2 b, Vec2 c, Vec2 d)
{
    auto side = [](Vec2 p, Vec2 q, Vec2 r) { return cross(q - p, r - p); };
    auto within = [](Vec2 p, Vec2 q, Vec2 r)
    {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    float d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) ||
           (d4 == 0 && within(a, b, d));
}

bool isSimple(const OutlinePolygon& polygon)
{
    const size_t n = polygon.size();
    if (n < 4)
        return true;
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
        {
            const bool adjacent = j == i + 1 || (i == 0 && j == n - 1);
            // Neighbouring edges share a corner and would test as touching. The last and first
            // edges are neighbours too.
            if (adjacent)
                continue;
            if (segmentsCross(polygon[i], polygon[(i + 1) % n], polygon[j], polygon[(j + 1) % n]))
                return false;
        }
    return true;
}

// ---- convex splitting ----------------------------------------------------------------------------

/// Drops repeated and collinear corners, then makes the winding counter-clockwise.
OutlinePolygon cleaned(const OutlinePolygon& polygon)
{
    OutlinePolygon points = polygon;
    // Removing a corner gives its neighbours new edges, which may make them collinear in turn, so
    // passes repeat until one removes nothing.
    bool changed = true;
    while (changed && points.size() >= 3)
    {
        changed = false;
        for (size_t i = 0; i < points.size() && points.size() >= 3; ++i)
        {
            const size_t n = points.size();
            Vec2 prev = points[(i + n - 1) % n], here = points[i], next = points[(i + 1) % n];
            // A spike that runs straight back on itself also has sine 0, so its tip is dropped
            // too.
            if (here == prev || std::fabs(turn(prev, here, next)) <= kCollinearSine)
            {
                points.erase(points.begin() + static_cast<long>(i));
                changed = true;
            }
        }
    }
    if (points.size() < 3)
        return {};
    // The ear test, insideTriangle and isConvex all take a left turn as convex and depend on this
    // winding.
    if (signedArea(points) < 0)
        std::reverse(points.begin(), points.end());
    return points;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside, so a corner lying on a
// would-be diagonal blocks the cut.
bool insideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c)
{
    return cross(b - a, p - a) >= 0 && cross(c - b, p - b) >= 0 && cross(a - c, p - c) >= 0;
}

/// Ear clipping of a counter-clockwise polygon into index triangles.
std::vector<Piece> triangulate(const OutlinePolygon& points)
{
    // Holds the corners not yet cut off. Each pass removes one and the last three form a triangle,
    // so n corners give n - 2 triangles.
    Piece ring(points.size());
    for (size_t i = 0; i < ring.size(); ++i)
        ring[i] = i;
    std::vector<Piece> triangles;
    auto isEar = [&](size_t k)
    {
        const size_t n = ring.size();
        size_t a = ring[(k + n - 1) % n], b = ring[k], c = ring[(k + 1) % n];
        if (turn(points[a], points[b], points[c]) <= kCollinearSine)
            return false;
        for (size_t other : ring)
        {
            if (other == a || other == b || other == c)
                continue;
            Vec2 p = points[other];
            if (p == points[a] || p == points[b] || p == points[c])
                continue;
            if (insideTriangle(p, points[a], points[b], points[c]))
                return false;
        }
        return true;
    };
    while (ring.size() > 3)
    {
        const size_t n = ring.size();
        size_t ear = n;
        for (size_t k = 0; k < n && ear == n; ++k)
            if (isEar(k))
                ear = k;
        if (ear == n)
        {
            // Only rounding leaves no ear; cut the flattest corner, which adds no area of note.
            float best = -2;
            for (size_t k = 0; k < n; ++k)
                if (float t = turn(points[ring[(k + n - 1) % n]], points[ring[k]], points[ring[(k + 1) % n]]);
                    t > best)
                {
                    best = t;
                    ear = k;
                }
        }
        triangles.push_back({ring[(ear + n - 1) % n], ring[ear], ring[(ear + 1) % n]});
        ring.erase(ring.begin() + static_cast<long>(ear));
    }
    triangles.push_back(ring);
    return triangles;
}

// Expects a counter-clockwise piece. Corners that are straight within the threshold pass, so a
// merged piece may keep collinear corners, which physicsReady removes later.
bool isConvex(const Piece& piece, const OutlinePolygon& points)
{
    const size_t n = piece.size();
    for (size_t i = 0; i < n; ++i)
        if (turn(points[piece[(i + n - 1) % n]], points[piece[i]], points[piece[(i + 1) % n]]) <
            -kCollinearSine)
            return false;
    return true;
}

/// The union of two pieces across their shared edge a→b (in `first`; b→a in `second`).
Piece joined(const Piece& first, const Piece& second, size_t a, size_t b)
{
    auto rotatedToStart = [](const Piece& piece, size_t start)
    {
        Piece out(piece);
        std::rotate(out.begin(), std::find(out.begin(), out.end(), start), out.end());
        return out;
    };
    Piece result = rotatedToStart(first, b); // b ... a
    Piece other = rotatedToStart(second, a); // a ... b
    // Both ends of other are already in result, so only the corners between them are added.
    // Joining {0, 2, 3} and {0, 1, 2} across the edge from 0 to 2 gives {2, 3, 0, 1}.
    result.insert(result.end(), other.begin() + 1, other.end() - 1);
    return result;
}

std::vector<Piece> mergeConvex(std::vector<Piece> pieces, const OutlinePolygon& points, size_t maxVertices)
{
    // Maps each directed edge to its piece. With all pieces counter-clockwise, an inner diagonal
    // occurs once in each direction, in two pieces, while an edge of the polygon itself occurs in
    // one direction only.
    std::map<std::pair<size_t, size_t>, size_t> owner;
    for (size_t p = 0; p < pieces.size(); ++p)
        for (size_t i = 0; i < pieces[p].size(); ++i)
            owner[{pieces[p][i], pieces[p][(i + 1) % pieces[p].size()]}] = p;
    std::vector<std::pair<size_t, size_t>> diagonals;
    for (const auto& [edge, piece] : owner)
        if (edge.first < edge.second && owner.count({edge.second, edge.first}))
            diagonals.push_back(edge);
    std::vector<bool> alive(pieces.size(), true);
    for (auto [a, b] : diagonals)
    {
        auto forward = owner.find({a, b});
        auto backward = owner.find({b, a});
        if (forward == owner.end() || backward == owner.end() || forward->second == backward->second)
            continue;
        const size_t p = forward->second, q = backward->second;
        // The ends of the shared edge are in both pieces, so two triangles join to 3 + 3 - 2 = 4
        // corners.
        if (pieces[p].size() + pieces[q].size() - 2 > maxVertices)
            continue;
        Piece merged = joined(pieces[p], pieces[q], a, b);
        if (!isConvex(merged, points))
            continue;
        owner.erase(forward);
        owner.erase(backward);
        // The remaining edges of q now belong to p, so later diagonals find the grown piece. The
        // diagonal just erased is not found and is passed over.
        for (size_t i = 0; i < pieces[q].size(); ++i)
            if (auto edge = owner.find({pieces[q][i], pieces[q][(i + 1) % pieces[q].size()]});
                edge != owner.end())
                edge->second = p;
        pieces[p] = std::move(merged);
        alive[q] = false;
    }
    std::vector<Piece> result;
    for (size_t p = 0; p < pieces.size(); ++p)
        if (alive[p])
            result.push_back(std::move(pieces[p]));
    return result;
}

/// Welds near corners and drops collinear ones; empty when too little is left for a shape.
OutlinePolygon physicsReady(OutlinePolygon piece)
{
    OutlinePolygon welded;
    for (Vec2 corner : piece)
        if (welded.empty() || (corner - welded.back()).length() >= kPieceWeldDistance)
            welded.push_back(corner);
    // The loop above compares a corner only with the one kept before it, so the closing edge is
    // checked here.
    while (welded.size() > 1 && (welded.front() - welded.back()).length() < kPieceWeldDistance)
        welded.pop_back();
    welded = cleaned(welded);
    constexpr float kMinArea = kPieceWeldDistance * kPieceWeldDistance;
    if (welded.size() < 3 || signedArea(welded) < kMinArea)
        return {};
    return welded;
}

} // namespace

float signedArea(const OutlinePolygon& polygon)
{
    // Summed in double to limit rounding over many corners. The square (0, 0), (1, 0), (1, 1), (0,
    // 1) adds up to 2 and gives 1; an empty polygon gives 0.
    double twice = 0;
    for (size_t i = 0, n = polygon.size(); i < n; ++i)
        twice += cross(polygon[i], polygon[(i + 1) % n]);
    return static_cast<float>(twice / 2);
}

std::vector<OutlinePolygon> traceOutlines(const Image& image, float alphaThreshold)
{
    if (image.empty() || image.rgba.size() < image.byteCount())
        return {};
    int regionCount = 0;
    Mask mask = labelRegions(image, alphaThreshold, regionCount);
    std::vector<OutlinePolygon> outlines;
    int nextRegion = 0;
    // Regions are numbered in the order of their first pixels, so one scan meets the first pixel
    // of region 0, then that of region 1, and so on.
    for (int i = 0; i < static_cast<int>(mask.label.size()) && nextRegion < regionCount; ++i)
        if (mask[i] == nextRegion)
        {
            outlines.push_back(traceRegion(mask, nextRegion, i % mask.width, i / mask.width));
            ++nextRegion;
        }
    std::stable_sort(outlines.begin(), outlines.end(),
                     [](const OutlinePolygon& a, const OutlinePolygon& b)
                     { return std::fabs(signedArea(a)) > std::fabs(signedArea(b)); });
    return outlines;
}

OutlinePolygon simplifyOutline(const OutlinePolygon& polygon, float tolerance)
{
    if (polygon.size() <= 3 || tolerance <= 0)
        return polygon;
    // Starts at the full tolerance and halves it up to four times, from 1.5 down to 0.09375 for
    // example. If no attempt gives a usable result, the outline is returned unreduced.
    for (float current = tolerance; current >= tolerance / 16; current /= 2)
    {
        OutlinePolygon simplified = douglasPeucker(polygon, current);
        // Fewer than 3 corners at the full tolerance mean the shape is too thin to matter, and the
        // caller can drop it. A single pixel does this at 1.5: two opposite corners are kept and
        // the others lie about 0.71 from the line between them.
        if (simplified.size() < 3 && current == tolerance)
            return simplified;
        if (simplified.size() >= 3 && isSimple(simplified))
            return simplified;
    }
    return polygon;
}

std::vector<OutlinePolygon> splitConvex(const OutlinePolygon& polygon, int maxVertices)
{
    OutlinePolygon points = cleaned(polygon);
    if (points.empty())
        return {};
    // A limit below 3 is raised to 3, since the triangles that merging starts from already have
    // that many corners.
    std::vector<Piece> pieces =
        mergeConvex(triangulate(points), points, static_cast<size_t>(std::max(3, maxVertices)));
    std::vector<OutlinePolygon> result;
    for (const Piece& piece : pieces)
    {
        OutlinePolygon corners;
        for (size_t index : piece)
            corners.push_back(points[index]);
        result.push_back(std::move(corners));
    }
    return result;
}

std::vector<OutlinePolygon> convexPiecesFromAlpha(const Image& image, float pixelsPerUnit, Vec2 pivotPixels,
                                                  float alphaThreshold, float tolerancePixels)
{
    std::vector<OutlinePolygon> pieces;
    if (pixelsPerUnit <= 0)
        return pieces;
    const float toWorld = 1.0f / pixelsPerUnit;
    for (const OutlinePolygon& outline : traceOutlines(image, alphaThreshold))
    {
        OutlinePolygon local = simplifyOutline(outline, tolerancePixels);
        if (local.size() < 3)
            continue;
        // Image y runs down and local y runs up, so y is measured from the bottom edge. With
        // height 32, pivot (16, 16) and 16 pixels per unit, corner (10, 8) becomes (-6, 8) / 16 =
        // (-0.375, 0.5). The flip reverses the winding, which splitConvex corrects.
        for (Vec2& corner : local)
            corner =
                Vec2{corner.x - pivotPixels.x, static_cast<float>(image.height) - corner.y - pivotPixels.y} *
                toWorld;
        for (OutlinePolygon& piece : splitConvex(local))
            if (OutlinePolygon ready = physicsReady(std::move(piece)); !ready.empty())
                pieces.push_back(std::move(ready));
    }
    return pieces;
}

} // namespace engine
