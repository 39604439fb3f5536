/*
 * Places a fixed unit quad through the object's transform and fills it with the picture, whose own
 * size and pivot play no part.
 */
#include "engine/render/SurfaceRenderer.h"

#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"

namespace engine
{

void SurfaceRenderer::describe(TypeBuilder<SurfaceRenderer>& type)
{
    type.field("picture", &SurfaceRenderer::picture)
        .field("color", &SurfaceRenderer::color)
        .field("sortingOrder", &SurfaceRenderer::sortingOrder);
}

bool SurfaceRenderer::buildQuad(DrawQuad& quad) const
{
    if (!picture)
        return false;
    placeQuad(transform(), {-0.5f, -0.5f, 1, 1}, quad.corners);
    quad.sprite = picture;
    quad.color = color;
    return true;
}

Bounds SurfaceRenderer::bounds() const
{
    Vec3 corners[4];
    // Needs no picture, so the box keeps its full size while the picture is null.
    placeQuad(transform(), {-0.5f, -0.5f, 1, 1}, corners);
    return boundsOfQuad(corners);
}

} // namespace engine
