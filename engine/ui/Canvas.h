// The root of a UI tree. A screen canvas sits in front of the main camera and follows it: its object is
// placed at the camera's position + (0, 0, planeDistance) with a uniform scale that makes the reference
// height fill the view height (2 × orthographicSize / referenceHeight world units per canvas unit, so
// 108 canvas units per world unit by default), and its RectTransform is the screen in canvas units
// (height = referenceHeight, width = referenceHeight × aspect). A world-space canvas stays where the
// scene puts it. A canvas inside another canvas only gives its subtree its own sorting order.
// Every UI image draws at the sorting order of its nearest canvas. A screen canvas takes its place again
// when the frame is drawn (the renderer reaches a canvas before anything below it), so camera moves made
// by animation late in the frame never leave the interface a frame behind.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Drawable.h"

namespace engine
{

class RectTransform;

/// A UI canvas (component "Canvas"); needs a RectTransform on its object (added when missing).
class Canvas : public Component, public Drawable
{
  public:
    /// Drawing order of every image below this canvas.
    int sortingOrder = 0;
    /// Reference screen in canvas units; the height is matched to the view height.
    Vec2 referenceResolution{1920, 1080};
    /// Distance of the canvas plane in front of the camera, world units.
    float planeDistance = 10;
    /// True: the canvas stays where the scene puts it, with the size its RectTransform gives.
    bool worldSpace = false;

    /// The nearest canvas on this object or above it; null outside any canvas.
    static Canvas* of(const GameObject& object);
    /// True for a canvas with no canvas above it.
    bool isRoot() const;
    /// World units per canvas unit of a screen canvas (2 × orthographicSize / referenceHeight), or the
    /// object's world scale x for other canvases.
    float worldUnitsPerCanvasUnit() const;
    /// The canvas's own rectangle.
    RectTransform* rectTransform() const;

    /// Places a root screen canvas in front of the main camera and sizes it to the screen, giving it its
    /// RectTransform if it has none yet (a canvas not awake: a hidden page laid out ahead, whose
    /// stretched children take their size from it); does nothing for other canvases or without a
    /// camera. Cheap when nothing changed.
    void followCamera();

    void awake() override;
    void lateUpdate() override;
    /// The canvas draws nothing itself: drawing it places it (see above).
    int drawOrder() const override { return sortingOrder; }
    bool buildQuad(DrawQuad& quad) const override;
    static void describe(TypeBuilder<Canvas>& type);

  private:
    Vec3 placedAt_{};
    float placedScale_ = 0;
};

} // namespace engine
