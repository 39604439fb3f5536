/*
 * Follows a picture's alpha on its way to convex pieces, both in one go through
 * convexPiecesFromAlpha and stage by stage through traceOutlines, simplifyOutline and splitConvex.
 * Most pictures are painted from predicates over pixel coordinates, so the expected area follows
 * from arithmetic, from counting pixels or from the traced outlines. checkPieces judges the
 * geometry of each piece and returns the summed area for the test to compare. Both halves are
 * needed: valid pieces could leave part of a shape uncovered, and a right total could come from
 * malformed pieces.
 */
#include "engine/physics/Outline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>

using engine::Image;
using engine::OutlinePolygon;
using engine::Vec2;

namespace
{

/// An image whose opaque pixels are where the predicate holds (alpha 255, else 0).
Image maskImage(int width, int height, const std::function<bool(int, int)>& opaque)
{
    // The buffer starts at zero, so every pixel the predicate rejects stays fully transparent.
    Image image{width, height, engine::PixelBytes(Image::byteCount(width, height), 0)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (opaque(x, y))
            {
                std::uint8_t* p = image.pixel(x, y);
                p[0] = p[1] = p[2] = 200;
                p[3] = 255;
            }
    return image;
}

// The upper bounds are excluded: rect(10, 10, 30, 30) holds 20 × 20 pixels, and rectangles that
// share an edge share no pixel. Row 0 is the top of the picture.
std::function<bool(int, int)> rect(int x0, int y0, int x1, int y1)
{
    // The bounds are captured by value because the returned function outlives this call.
    return [=](int x, int y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

std::function<bool(int, int)> minus(std::function<bool(int, int)> a, std::function<bool(int, int)> b)
{
    return [=](int x, int y) { return a(x, y) && !b(x, y); };
}

// Positive when b turns left from a with y pointing up, negative when it turns right, 0 when they
// are parallel: (1, 0) and (0, 1) give 1.
float cross(Vec2 a, Vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

/// Every piece convex, counter-clockwise, 3..8 corners, no two corners within the weld distance;
/// returns the summed area.
float checkPieces(const std::vector<OutlinePolygon>& pieces, const std::string& what)
{
    float total = 0;
    for (const OutlinePolygon& piece : pieces)
    {
        const size_t n = piece.size();
        EXPECT_GE(n, 3u) << what;
        EXPECT_LE(n, static_cast<size_t>(engine::kMaxPieceVertices)) << what;
        for (size_t i = 0; i < n; ++i)
        {
            // Three corners in a row, wrapping past the end: for a square, i = 3 takes corners 3,
            // 0 and 1, so each corner and each edge is checked once.
            Vec2 a = piece[i], b = piece[(i + 1) % n], c = piece[(i + 2) % n];
            // Zero is allowed, so a corner lying straight between its neighbours passes; a
            // negative turn is a dent.
            EXPECT_GE(cross(b - a, c - b), 0) << what << ": reflex corner";
            EXPECT_GE((b - a).length(), engine::kPieceWeldDistance) << what;
        }
        float area = engine::signedArea(piece);
        // The turn checks alone would accept corners that all lie on one line; such a piece has
        // area 0 and fails here.
        EXPECT_GT(area, 0) << what << ": not counter-clockwise";
        total += area;
    }
    return total;
}

} // namespace

TEST(Outline, SquareIsOnePieceOfFourInWorldUnitsAroundThePivot)
{
    // 20 × 20 opaque square inside a 40 × 40 picture, pivot at the picture's centre, 10 px per unit.
    Image image = maskImage(40, 40, rect(10, 10, 30, 30));
    auto pieces = engine::convexPiecesFromAlpha(image, 10, {20, 20});
    ASSERT_EQ(pieces.size(), 1u);
    ASSERT_EQ(pieces[0].size(), 4u);
    checkPieces(pieces, "square");
    // The edges lie at pixels 10 and 30, both 10 px from the pivot at 20, which is 1 unit at 10 px
    // per unit. Comparing absolute values leaves the order of the corners open.
    for (Vec2 corner : pieces[0])
    {
        EXPECT_FLOAT_EQ(std::fabs(corner.x), 1.0f);
        EXPECT_FLOAT_EQ(std::fabs(corner.y), 1.0f);
    }
}

TEST(Outline, PivotIsMeasuredFromTheBottomLeftAndYPointsUp)
{
    // A square in the picture's top-left quarter lies above a pivot at the bottom-left corner.
    Image image = maskImage(40, 40, rect(0, 0, 20, 20));
    auto pieces = engine::convexPiecesFromAlpha(image, 20, {0, 0});
    ASSERT_EQ(pieces.size(), 1u);
    // Rows 0 to 20 from the top are heights 20 to 40 from the bottom, so at 20 px per unit y is 1
    // or 2. Without the flip it would be 0 or 1.
    for (Vec2 corner : pieces[0])
    {
        EXPECT_TRUE(corner.x == 0 || corner.x == 1) << corner.x;
        EXPECT_TRUE(corner.y == 1 || corner.y == 2) << corner.y;
    }
}

TEST(Outline, ConcaveShapesSplitIntoValidPiecesCoveringTheArea)
{
    struct Case
    {
        std::string name;
        std::function<bool(int, int)> shape;
        /// 0: count the opaque pixels.
        float pixelArea;
    };
    // The L is 1600 - 625 = 975 px and the U is 2000 - 600 = 1400 px. The square with a hole
    // expects its full 1600 px, because the pieces cover the hole as well.
    const Case cases[] = {
        {"L", minus(rect(5, 5, 45, 45), rect(20, 5, 45, 30)), 40 * 40 - 25 * 25},
        {"U", minus(rect(5, 5, 55, 45), rect(20, 5, 40, 35)), 50 * 40 - 20 * 30},
        {"comb",
         [](int x, int y) {
             // A bar in rows 40 to 49 joins teeth 6 px wide that repeat every 12 px. The picture's
             // right edge cuts the last tooth down to two columns, which is one reason to count
             // pixels here.
             return (y >= 40 && y < 50 && x >= 2 && x < 62) ||
                    (y >= 5 && y < 50 && x % 12 >= 2 && x % 12 < 8);
         },
         0},
        {"hole ignored", minus(rect(5, 5, 45, 45), rect(15, 15, 35, 35)), 40 * 40},
        {"staircase", [](int x, int y) { return x >= 4 && y >= 4 && y < 60 && x < 60 && (x / 8) <= (y / 8); },
         0},
    };
    for (const Case& c : cases)
    {
        Image image = maskImage(64, 64, c.shape);
        float pixelArea = c.pixelArea;
        if (pixelArea == 0)
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    pixelArea += c.shape(x, y) ? 1.0f : 0.0f;
        auto pieces = engine::convexPiecesFromAlpha(image, 1, {0, 0});
        ASSERT_FALSE(pieces.empty()) << c.name;
        float area = checkPieces(pieces, c.name);
        // The slack allows for edges moved by simplification; for the L it is about 29 px of 975.
        EXPECT_NEAR(area, pixelArea, 0.03f * pixelArea) << c.name;
    }
}

TEST(Outline, OneOutlinePerRegionLargestFirstDiagonalNeighboursSeparate)
{
    Image image =
        maskImage(30, 30,
                  [](int x, int y) {
                      // The first two squares touch at the single point (4, 4). That must not join
                      // them, so three regions of 16, 100 and 36 px are expected, sorted by size.
                      return rect(0, 0, 4, 4)(x, y) || rect(4, 4, 14, 14)(x, y) || rect(20, 20, 26, 26)(x, y);
                  });
    auto outlines = engine::traceOutlines(image);
    ASSERT_EQ(outlines.size(), 3u);
    EXPECT_FLOAT_EQ(std::fabs(engine::signedArea(outlines[0])), 100);
    EXPECT_FLOAT_EQ(std::fabs(engine::signedArea(outlines[1])), 36);
    EXPECT_FLOAT_EQ(std::fabs(engine::signedArea(outlines[2])), 16);
    // Four corners each, even for the 10 × 10 square: pixels along a straight edge add no corners
    // of their own.
    for (const OutlinePolygon& outline : outlines)
        EXPECT_EQ(outline.size(), 4u);
}

TEST(Outline, AlphaThresholdDecidesWhatIsOpaque)
{
    Image image = maskImage(20, 20, rect(2, 2, 18, 18));
    // The right half gets alpha 100, about 0.39 of 255. That is above the threshold 0.2 and below
    // 0.5, so the first trace sees all 16 columns and the second just the left 8.
    for (int y = 2; y < 18; ++y)
        for (int x = 10; x < 18; ++x)
            image.pixel(x, y)[3] = 100;
    auto whole = engine::traceOutlines(image, 0.2f);
    auto half = engine::traceOutlines(image, 0.5f);
    ASSERT_EQ(whole.size(), 1u);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_FLOAT_EQ(std::fabs(engine::signedArea(whole[0])), 16 * 16);
    EXPECT_FLOAT_EQ(std::fabs(engine::signedArea(half[0])), 8 * 16);
}

TEST(Outline, NothingOpaqueGivesNoPieces)
{
    EXPECT_TRUE(engine::convexPiecesFromAlpha(maskImage(16, 16, [](int, int) { return false; }), 100, {8, 8})
                    .empty());
    // An image without any pixels has to give an empty result too.
    EXPECT_TRUE(engine::convexPiecesFromAlpha(Image{}, 100, {0, 0}).empty());
    // Specks and hairlines thinner than the tolerance vanish rather than making slivers.
    Image specks =
        maskImage(32, 32, [](int x, int y) { return (x == 5 && y == 5) || (y == 20 && x > 2 && x < 30); });
    EXPECT_TRUE(engine::convexPiecesFromAlpha(specks, 100, {0, 0}).empty());
}

TEST(Outline, TinyPiecesAreWeldedOrDroppedAtLargeScale)
{
    // At 1000 px per unit a pixel is 0.001 units, below the weld distance: a 3 px notch must not leave
    // corners closer than the weld distance.
    Image image = maskImage(200, 200, minus(rect(10, 10, 190, 190), rect(100, 10, 103, 13)));
    auto pieces = engine::convexPiecesFromAlpha(image, 1000, {100, 100}, 0.5f, 0.5f);
    ASSERT_FALSE(pieces.empty());
    float area = checkPieces(pieces, "notch");
    // The square's side is 180 px, or 0.18 units, and its area 0.0324. The notch takes 9 px, or
    // 0.000009, so the tolerance accepts it whether it is kept or welded away.
    EXPECT_NEAR(area, 0.18f * 0.18f, 0.001f);
}

TEST(Outline, SimplificationKeepsRoundShapesCloseAndSimple)
{
    Image image = maskImage(
        101, 101, [](int x, int y) { return (x - 50) * (x - 50) + (y - 50) * (y - 50) <= 45 * 45; });
    auto outlines = engine::traceOutlines(image);
    ASSERT_EQ(outlines.size(), 1u);
    OutlinePolygon simple = engine::simplifyOutline(outlines[0], 1.5f);
    // The traced circle has a corner at each pixel step. Simplifying must remove more than three
    // quarters of them while the area stays within 3 per cent.
    EXPECT_LT(simple.size(), outlines[0].size() / 4);
    EXPECT_NEAR(std::fabs(engine::signedArea(simple)), std::fabs(engine::signedArea(outlines[0])),
                0.03f * std::fabs(engine::signedArea(outlines[0])));
}

TEST(Outline, SplitConvexTakesEitherWindingAndRespectsTheCap)
{
    // Twelve points: the radius alternates between 10 and 3, so every second corner is a dent and
    // the star cannot stay in one piece.
    OutlinePolygon star;
    for (int i = 0; i < 24; ++i)
    {
        float angle = static_cast<float>(i) * 2 * 3.14159265f / 24;
        float radius = i % 2 ? 3.0f : 10.0f;
        star.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    // The angle grows, so the star is counter-clockwise and this area is positive. The reversed
    // copy must reach the same total, since checkPieces demands counter-clockwise pieces of either
    // input.
    const float area = engine::signedArea(star);
    OutlinePolygon clockwise(star.rbegin(), star.rend());
    // With a cap of 3 each piece has to be a triangle, as checkPieces refuses fewer corners.
    for (const auto& [polygon, cap] : {std::pair{star, 8}, std::pair{clockwise, 8}, std::pair{star, 3}})
    {
        auto pieces = engine::splitConvex(polygon, cap);
        float total = checkPieces(pieces, "star");
        for (const OutlinePolygon& piece : pieces)
            EXPECT_LE(piece.size(), static_cast<size_t>(cap));
        // No simplification takes part here, so the tolerance is a thousandth, for rounding, and
        // not a few per cent.
        EXPECT_NEAR(total, area, 1e-3f * area);
    }
    // Three corners on one line enclose nothing, and the result is no piece at all instead of a
    // flat one.
    EXPECT_EQ(engine::splitConvex(OutlinePolygon{{0, 0}, {1, 0}, {2, 0}}).size(), 0u);
}

TEST(Outline, RandomBlobsStress)
{
    // The fixed seed repeats the same blobs on every run with the same standard library, so a
    // round named in a failure can be run again.
    std::mt19937 random(1234);
    for (int round = 0; round < 25; ++round)
    {
        struct Circle
        {
            int x, y, r;
        };
        std::vector<Circle> circles;
        // Circles may run over the picture's border: a centre at 15 with radius 22 reaches -7, and
        // one at 113 reaches 135. Shapes cut off by the edge are thus tried too.
        std::uniform_int_distribution<int> position(15, 113), radius(3, 22);
        for (int i = 0; i < 12; ++i)
            circles.push_back({position(random), position(random), radius(random)});
        auto inside = [&](int x, int y)
        {
            for (const Circle& c : circles)
                if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= c.r * c.r)
                    return true;
            return false;
        };
        Image image = maskImage(128, 128, inside);
        float outlineArea = 0;
        // Outline areas are summed here instead of opaque pixels because circles can enclose a
        // gap, which the pieces cover; a pixel count would then be too low.
        for (const OutlinePolygon& outline : engine::traceOutlines(image))
            outlineArea += std::fabs(engine::signedArea(outline));
        auto pieces = engine::convexPiecesFromAlpha(image, 1, {64, 64});
        const std::string what = "round " + std::to_string(round);
        float area = checkPieces(pieces, what);
        EXPECT_NEAR(area, outlineArea, 0.04f * outlineArea) << what;
    }
}
