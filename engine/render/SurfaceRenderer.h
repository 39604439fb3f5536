// A flat picture surface: a quad 1 × 1 world units centred on the object and scaled by its transform
// (the camera backdrop), showing a picture stretched over it. The picture comes from the scene and can
// be replaced by code with a live image; a sprite whose image is replaced is uploaded again.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteCodec.h"

namespace engine
{

/// Draws a stretched picture on a unit quad (component "SurfaceRenderer").
class SurfaceRenderer : public Component, public Drawable
{
  public:
    /// The picture; null draws nothing. Scene files give a sprite resource name.
    SpriteRef picture;
    /// Tint and opacity.
    Color color;
    /// Drawing order; higher draws on top.
    int sortingOrder = 0;

    /// Shows another picture (a live camera image); the sprite is shared, not copied.
    void setPicture(SpriteRef sprite) { picture = std::move(sprite); }
    /// World-space box of the quad.
    Bounds bounds() const;

    int drawOrder() const override { return sortingOrder; }
    bool buildQuad(DrawQuad& quad) const override;

    static void describe(TypeBuilder<SurfaceRenderer>& type);
};

} // namespace engine
