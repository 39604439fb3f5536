// A sprite drawn in the world: the sprite's world size scaled, turned and placed by the object's
// transform around the sprite's pivot, tinted by a colour with alpha. The component's enabled flag
// switches it on and off; a renderer with alpha 0 draws nothing visible but keeps its bounds.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteCodec.h"

#include <string>

namespace engine
{

/// Draws a sprite (component "SpriteRenderer").
class SpriteRenderer : public Component, public Drawable
{
  public:
    /// The picture shown; null draws nothing. Scene files give its resource name.
    SpriteRef sprite;
    /// Tint and opacity (multiplied with the picture).
    Color color;
    /// Drawing order; higher draws on top.
    int sortingOrder = 0;

    /// World-space box of the drawn quad (z extent 0); a zero-size box at the object without a sprite.
    Bounds bounds() const;
    /// Resource name of the sprite shown, empty without one.
    std::string spriteName() const;

    int drawOrder() const override { return sortingOrder; }
    bool buildQuad(DrawQuad& quad) const override;

    static void describe(TypeBuilder<SpriteRenderer>& type);
};

/// Corners (bottom-left, bottom-right, top-right, top-left) of a local rectangle (world units, relative
/// to the object's origin) placed by a transform.
void placeQuad(const Transform& transform, Rect local, Vec3 (&corners)[4]);
/// Axis-aligned box around four corners.
Bounds boundsOfQuad(const Vec3 (&corners)[4]);

} // namespace engine
