/*
 * Keeps a root screen canvas in front of the main camera and its rectangle as large as the view.
 * followCamera does the placing, from awake, each lateUpdate and again when the canvas is drawn.
 * In the first two the layout refresh comes after it, because the rectangles below depend on the
 * size it sets.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"

namespace engine
{

void Canvas::describe(TypeBuilder<Canvas>& type)
{
    type.field("sortingOrder", &Canvas::sortingOrder)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("planeDistance", &Canvas::planeDistance)
        .field("worldSpace", &Canvas::worldSpace);
}

Canvas* Canvas::of(const GameObject& object)
{
    for (const GameObject* at = &object; at; at = at->parent())
        if (Canvas* canvas = at->getComponent<Canvas>())
            return canvas;
    return nullptr;
}

bool Canvas::isRoot() const
{
    // Any canvas above counts, even a disabled one, since of() does not look at enabled().
    GameObject* parent = gameObject().parent();
    return !parent || !of(*parent);
}

RectTransform* Canvas::rectTransform() const
{
    return gameObject().getComponent<RectTransform>();
}

float Canvas::worldUnitsPerCanvasUnit() const
{
    if (isRoot() && !worldSpace && referenceResolution.y > 0)
    {
        const Camera* camera = Camera::main(world());
        float halfHeight = camera ? camera->orthographicSize : 5.0f;
        return 2 * halfHeight / referenceResolution.y;
    }
    return transform().lossyScale().x;
}

void Canvas::followCamera()
{
    if (worldSpace || !isRoot() || referenceResolution.y <= 0)
        return;
    const Camera* camera = Camera::main(world());
    if (!camera)
        return;
    // The offset runs along world z; the camera's rotation plays no part.
    Vec3 at = camera->transform().position() + Vec3{0, 0, planeDistance};
    float scale = worldUnitsPerCanvasUnit();
    // Comparing with the actual position as well puts back a canvas that other code has moved.
    if (at != placedAt_ || scale != placedScale_ || transform().position() != at)
    {
        Transform* parent = transform().parent();
        Vec3 parentScale = parent ? parent->lossyScale() : Vec3{1, 1, 1};
        // Cancels the parent's scale so the world scale comes out as wanted: for 0.01 under a
        // parent scaled by 2 the local scale is 0.005. A zero parent scale leaves the value
        // undivided.
        auto divide = [](float v, float s) { return s == 0 ? v : v / s; };
        transform().setLocalScale(
            {divide(scale, parentScale.x), divide(scale, parentScale.y), divide(scale, parentScale.z)});
        transform().setPosition(at);
        placedAt_ = at;
        placedScale_ = scale;
    }
    RectTransform* rect = rectTransform();
    if (!rect)
        rect = gameObject().addComponent<RectTransform>();
    // Set on every call, since the aspect can change while position and scale stay the same. At
    // 16:9 a height of 1080 gives a width of 1920.
    rect->setSizeDelta({referenceResolution.y * camera->aspect(), referenceResolution.y});
}

bool Canvas::buildQuad(DrawQuad&) const
{
    const_cast<Canvas*>(this)->followCamera();
    return false;
}

void Canvas::awake()
{
    RectTransform* rect = rectTransform();
    if (!rect)
        rect = gameObject().addComponent<RectTransform>();
    followCamera();
    if (isRoot())
        rect->refreshLayout();
}

void Canvas::lateUpdate()
{
    followCamera();
    if (RectTransform* rect = rectTransform(); rect && isRoot())
        rect->refreshLayout();
}

} // namespace engine
