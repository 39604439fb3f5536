// A picture on a UI rectangle: the sprite stretched over the RectTransform's rectangle (or fitted inside
// it keeping its aspect), tinted by a colour, with the opacity of every CanvasGroup above it. It draws
// at its canvas's sorting order; within one order the renderer keeps scene order. An image with
// raycastTarget set catches pointer events for its object, also when transparent. Without a sprite it
// draws nothing but still catches events (an invisible touch blocker). Below a ClipRect it draws and
// catches events only inside the clip.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/render/Drawable.h"
#include "engine/render/SpriteCodec.h"

#include <string>

namespace engine
{

class Canvas;
class RectTransform;

/// A UI image (registered as component "Image"); needs a RectTransform on its object.
class UiImage : public Component, public Drawable
{
  public:
    /// The picture; null draws nothing. Scene files give its resource name.
    SpriteRef sprite;
    /// Tint and opacity.
    Color color;
    /// Catches pointer events (the UI event system's raycast).
    bool raycastTarget = true;
    /// Fits the sprite inside the rectangle keeping its aspect, centred on the rectangle.
    bool preserveAspect = false;

    /// Sets the rectangle's size to the sprite's source size (source units); anchors collapse to anchorMin.
    void setNativeSize();
    /// Resource name of the sprite shown, empty without one.
    std::string spriteName() const;

    /// A multiplier on top of `color` owned by controls (a button's press tint); white by default.
    Color tint() const { return tint_; }
    void setTint(Color tint) { tint_ = tint; }
    /// The colour drawn: color × tint, alpha × the alphas of the CanvasGroups above.
    Color drawnColor() const;

    /// The nearest canvas above the image, or null.
    Canvas* canvas() const;
    /// The rectangle on the image's object, or null.
    RectTransform* rectTransform() const;

    int drawOrder() const override;
    bool buildQuad(DrawQuad& quad) const override;
    static void describe(TypeBuilder<UiImage>& type);

  private:
    Color tint_;
};

} // namespace engine
