// An SVG drawn at a size of another aspect than its own: the root element is given the new width and
// height and told not to keep its aspect, so the rasteriser stretches the drawing itself and the
// picture comes out at exactly the size it is shown at (a texture stretched on every frame costs a
// software renderer a scaled copy each time).
#pragma once

#include <string>

namespace engine
{

/// The SVG text with its root element rewritten to draw the whole view box stretched to width ×
/// height pixels; empty when the root has neither a view box nor a pixel width and height to keep.
std::string svgStretchedTo(const std::string& svgText, int width, int height);

} // namespace engine
