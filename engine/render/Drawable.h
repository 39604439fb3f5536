// What the renderer draws: a textured quad in world space with a colour, sorted by sorting order and
// then scene order. Sprite renderers, UI images and surfaces implement it.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Sprite.h"

#include <optional>

namespace engine
{

/// One quad to draw this frame: corners in world units (bottom-left, bottom-right, top-right, top-left).
struct DrawQuad
{
    SpriteRef sprite;
    Color color;
    Vec3 corners[4];
    /// World x and y bounds outside which nothing of the quad shows (a clipping viewport), if any.
    std::optional<Rect> clip;
};

/// Implemented by components that draw something (alongside Component).
class Drawable
{
  public:
    virtual ~Drawable() = default;
    /// Drawing order; higher draws later (on top).
    virtual int drawOrder() const = 0;
    /// Fills the quad; returns false when nothing is to be drawn this frame.
    virtual bool buildQuad(DrawQuad& quad) const = 0;
};

} // namespace engine
