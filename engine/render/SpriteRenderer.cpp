/*
 * Places a sprite's rectangle in the world through the object's transform and hands it on as a
 * tinted quad. The world box is taken from the same quad, so both follow one placement.
 */
#include "engine/render/SpriteRenderer.h"

#include "engine/core/Transform.h"

#include <algorithm>

namespace engine
{

void SpriteRenderer::describe(TypeBuilder<SpriteRenderer>& type)
{
    type.field("sprite", &SpriteRenderer::sprite)
        .field("color", &SpriteRenderer::color)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
}

void placeQuad(const Transform& transform, Rect local, Vec3 (&corners)[4])
{
    corners[0] = transform.transformPoint({local.x, local.y, 0});
    corners[1] = transform.transformPoint({local.xMax(), local.y, 0});
    corners[2] = transform.transformPoint({local.xMax(), local.yMax(), 0});
    corners[3] = transform.transformPoint({local.x, local.yMax(), 0});
}

Bounds boundsOfQuad(const Vec3 (&corners)[4])
{
    Vec3 lo = corners[0], hi = corners[0];
    for (const Vec3& c : corners)
    {
        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
    }
    // Centre and half size: x from -1 to 3 gives 1 and 2.
    return {(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

bool SpriteRenderer::buildQuad(DrawQuad& quad) const
{
    // Returns before writing anything, so the quad's contents count only on true.
    if (!sprite)
        return false;
    Vec2 size = sprite->worldSize();
    Vec2 pivot = sprite->pivot();
    // Puts the pivot on the object's origin: a 2 × 1 sprite with pivot (0.5, 0) spans (-1, 0) to
    // (1, 1).
    placeQuad(transform(), {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y}, quad.corners);
    quad.sprite = sprite;
    quad.color = color;
    return true;
}

Bounds SpriteRenderer::bounds() const
{
    DrawQuad quad;
    if (!buildQuad(quad))
        return {transform().position(), {}};
    return boundsOfQuad(quad.corners);
}

std::string SpriteRenderer::spriteName() const
{
    return sprite ? sprite->name() : std::string();
}

} // namespace engine
