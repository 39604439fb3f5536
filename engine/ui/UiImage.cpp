/*
 * Turns a picture on a UI rectangle into one tinted quad for the renderer, or reports that there
 * is nothing to draw. buildQuad looks up the rectangle and the canvas afresh on each call, fits
 * the area, then carries its corners through the object's transform and attaches the clip found
 * above the object. The drawn colour multiplies the image's own colour, the tint and the group
 * opacity.
 */
#include "engine/ui/UiImage.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ClipRect.h"
#include "engine/ui/RectTransform.h"

namespace engine
{

void UiImage::describe(TypeBuilder<UiImage>& type)
{
    type.field("sprite", &UiImage::sprite)
        .field("color", &UiImage::color)
        .field("raycastTarget", &UiImage::raycastTarget)
        .field("preserveAspect", &UiImage::preserveAspect);
}

std::string UiImage::spriteName() const
{
    return sprite ? sprite->name() : std::string();
}

Canvas* UiImage::canvas() const
{
    return Canvas::of(gameObject());
}

RectTransform* UiImage::rectTransform() const
{
    return gameObject().getComponent<RectTransform>();
}

void UiImage::setNativeSize()
{
    RectTransform* rect = rectTransform();
    if (!sprite || !rect)
        return;
    // With both anchors at one point the parent's size no longer stretches the rectangle, so
    // sizeDelta alone gives its size.
    rect->setAnchorMax(rect->anchorMin());
    rect->setSizeDelta(sprite->sourceSize());
}

Color UiImage::drawnColor() const
{
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b,
            color.a * tint_.a * CanvasGroup::alphaAt(gameObject())};
}

int UiImage::drawOrder() const
{
    const Canvas* own = canvas();
    return own ? own->sortingOrder : 0;
}

// The quad is written only after all the checks have passed, so a false result leaves the caller's
// quad as it was.
bool UiImage::buildQuad(DrawQuad& quad) const
{
    RectTransform* rect = rectTransform();
    if (!sprite || !rect)
        return false;
    if (const Canvas* own = canvas(); own && !own->enabled())
        return false;
    // Under a hidden group nothing is built; a picture clear by its own colour is (a flash about to
    // fade in is made ahead at its size), and the frame's culling leaves it out.
    if (!(tint_.a * CanvasGroup::alphaAt(gameObject()) > 0))
        return false;
    Color drawn = drawnColor();

    Rect area = rect->rect();
    Vec2 source = sprite->sourceSize();
    if (preserveAspect && source.x > 0 && source.y > 0 && area.width > 0 && area.height > 0)
    {
        float spriteAspect = source.x / source.y;
        Vec2 pivot = rect->pivot();
        // A 200x100 sprite (aspect 2) in a 100x100 area gets height 50; the spare 50 is split by
        // the pivot, so pivot.y 0.5 moves y up by 25.
        if (spriteAspect > area.width / area.height)
        {
            float height = area.width / spriteAspect;
            area.y += (area.height - height) * pivot.y;
            area.height = height;
        }
        else
        {
            float width = area.height * spriteAspect;
            area.x += (area.width - width) * pivot.x;
            area.width = width;
        }
    }
    const Transform& placement = transform();
    quad.sprite = sprite;
    quad.color = drawn;
    quad.corners[0] = placement.transformPoint({area.x, area.y, 0});
    quad.corners[1] = placement.transformPoint({area.xMax(), area.y, 0});
    quad.corners[2] = placement.transformPoint({area.xMax(), area.yMax(), 0});
    quad.corners[3] = placement.transformPoint({area.x, area.yMax(), 0});
    quad.clip = ClipRect::clipAbove(gameObject());
    return true;
}

} // namespace engine
