// The layout rectangle of a UI object. It works with the object's Transform: the transform's local
// position is the pivot point in the parent's units, and the anchored position is that point measured
// from the anchor reference point in the parent's rectangle. Both stay consistent whichever one code
// sets: moving the object through its Transform changes the anchored position read back, setting the
// anchored position moves the transform. When the parent's rectangle changes size, children keep their
// anchored positions (they follow their anchors). Units are the parent's local units: canvas units
// (108 per world unit on the screen canvas) below a canvas.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

#include <array>

namespace engine
{

/// A UI layout rectangle (component "RectTransform").
class RectTransform : public Component
{
  public:
    /// Anchors as fractions of the parent rectangle (0, 0 bottom-left, 1, 1 top-right).
    Vec2 anchorMin() const;
    void setAnchorMin(Vec2 anchor);
    Vec2 anchorMax() const;
    void setAnchorMax(Vec2 anchor);
    /// Pivot as a fraction of the own rectangle from its bottom-left. Setting it keeps the transform's
    /// position (the pivot point stays where it is and the rectangle moves around it).
    Vec2 pivot() const;
    void setPivot(Vec2 pivot);
    /// The pivot point relative to the anchor reference point, in the parent's local units.
    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 position);
    /// Size beyond the anchored span of the parent, in the parent's local units (the plain size when
    /// both anchors coincide).
    Vec2 sizeDelta() const;
    void setSizeDelta(Vec2 delta);

    /// Width and height in local units (the parent span of the anchors plus sizeDelta).
    Vec2 size() const;
    /// Sets sizeDelta so that the size becomes `size` with the current anchors.
    void setSize(Vec2 size);
    /// The rectangle in the object's local units: x = −pivot.x × width, y = −pivot.y × height.
    Rect rect() const;
    /// Corners in world units: bottom-left, bottom-right, top-right, top-left.
    std::array<Vec3, 4> worldCorners() const;
    /// World centre of the rectangle.
    Vec3 worldCenter() const;
    /// True when a world point (x, y) lies on the rectangle.
    bool containsWorldPoint(Vec2 point) const;
    /// The RectTransform of the parent object, or null.
    RectTransform* parentRect() const;

    /// Re-applies the anchors of this rectangle and every rectangle below it after a parent changed
    /// size (the engine calls it each frame through the canvas; code may call it to see results now).
    /// Asleep objects below are left as they are (their clip refreshes them when it judges them).
    void refreshLayout();

    void awake() override;
    static void describe(TypeBuilder<RectTransform>& type);

  private:
    void place() const;
    void absorbMove() const;
    void apply();
    void refreshChildren();
    Vec2 reference() const;
    Vec2 localXY() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchored_;
    mutable Vec2 lastApplied_;
    mutable Vec2 lastReference_;
    mutable bool placed_ = false;
    bool anchoredGiven_ = false;
};

} // namespace engine
