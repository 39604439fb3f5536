// Physics shapes from pictures: the outer outlines of a picture's opaque regions, simplified and split
// into small convex pieces that a 2D physics engine accepts as polygon shapes.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/Math.h"

#include <vector>

namespace engine
{

/// A closed polygon: its corners in order, the last joined back to the first.
using OutlinePolygon = std::vector<Vec2>;

/// The most corners one convex piece may have (the physics engine's polygon limit).
inline constexpr int kMaxPieceVertices = 8;
/// Corners of a piece closer than this (world units) count as one (the physics engine's linear slop).
inline constexpr float kPieceWeldDistance = 0.005f;

/// The outer outline of every opaque region of the image, one polygon per region, largest area first.
/// A pixel is opaque when its alpha is above alphaThreshold × 255; regions are 4-connected and their
/// holes are filled. Corners are pixel corners (x right, y down from the image's top-left corner);
/// only the corners where the outline turns are kept.
std::vector<OutlinePolygon> traceOutlines(const Image& image, float alphaThreshold = 0.5f);

/// Douglas-Peucker simplification of a simple closed polygon, tolerance in the polygon's units. The
/// result stays simple: where a simplification would make edges cross, a finer tolerance is used.
/// Fewer than 3 corners come back when the whole polygon lies within the tolerance of a line.
OutlinePolygon simplifyOutline(const OutlinePolygon& polygon, float tolerance);

/// Splits a simple polygon (either winding) into convex counter-clockwise pieces (y up) of at most
/// maxVertices corners (3..), covering it without overlap: ear clipping, then merging neighbours while the
/// union stays convex.
std::vector<OutlinePolygon> splitConvex(const OutlinePolygon& polygon, int maxVertices = kMaxPieceVertices);

/// The convex pieces of a picture's opaque regions in the sprite's local world units (x right, y up,
/// relative to the pivot), counter-clockwise, at most kMaxPieceVertices corners each; pieces with corners
/// closer than kPieceWeldDistance are welded and degenerate ones dropped. pivotPixels is measured from
/// the image's bottom-left corner. Costs a few passes over the pixels: run once per sprite and keep it.
std::vector<OutlinePolygon> convexPiecesFromAlpha(const Image& image, float pixelsPerUnit, Vec2 pivotPixels,
                                                  float alphaThreshold = 0.5f, float tolerancePixels = 1.5f);

/// Signed area of a closed polygon: positive when counter-clockwise with y up.
float signedArea(const OutlinePolygon& polygon);

} // namespace engine
