// A scroll view: dragging on it (also on a control inside it) or turning the wheel over it moves its
// content inside the viewport; it keeps moving after a flick and slows down (inertia), and it stops at
// the content's ends (clamped). A vertical scrollbar mirrors the position. While the component is
// disabled it does not scroll (a drag under way stops at once).
//
// Positions: verticalNormalizedPosition 1 shows the content's top, 0 its bottom; horizontal 0 shows its
// left edge, 1 its right edge. Content smaller than the viewport stays at the top-left.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine
{

class RectTransform;

/// A scroll bar (component "Scrollbar"): shows a position from 0 to 1 with a handle.
class Scrollbar : public Component
{
  public:
    /// Position from 0 to 1 (for a vertical bar 0 is the bottom).
    float value = 1;
    /// Handle length as a fraction of the bar, from 0 to 1.
    float size = 0.2f;
    /// The handle's rectangle (a child of the bar); its anchors along the bar follow value and size.
    Ref<RectTransform> handleRect;
    /// True: the bar runs bottom to top (a vertical bar); false: left to right.
    bool vertical = true;

    /// Sets value and size and moves the handle.
    void set(float value, float size);
    static void describe(TypeBuilder<Scrollbar>& type);
};

/// A scroll view (component "ScrollRect").
class ScrollRect : public Component
{
  public:
    /// The moved rectangle (usually a child of the viewport).
    Ref<RectTransform> content;
    /// The visible window; the scroll view's own rectangle when unset.
    Ref<RectTransform> viewport;
    bool horizontal = false;
    bool vertical = true;
    /// Keep moving after a flick.
    bool inertia = true;
    /// Fraction of the speed kept after one second of coasting.
    float decelerationRate = 0.135f;
    /// Content units moved per wheel notch.
    float scrollSensitivity = 120;
    /// Mirrors verticalNormalizedPosition.
    Ref<Scrollbar> verticalScrollbar;
    /// Runs when the content has moved (checked once per frame).
    Event onValueChanged;

    float verticalNormalizedPosition() const;
    void setVerticalNormalizedPosition(float position);
    float horizontalNormalizedPosition() const;
    void setHorizontalNormalizedPosition(float position);
    /// Current coasting speed in viewport units per second.
    Vec2 velocity() const { return velocity_; }
    /// A drag is under way.
    bool dragging() const { return dragging_; }
    /// Scrolls by wheel notches (positive: towards the content's top / left).
    void scrollWheel(float notches);

    bool handlesDrag() const override { return true; }
    bool onBeginDrag(const PointerEvent& event) override;
    bool onDrag(const PointerEvent& event) override;
    bool onEndDrag(const PointerEvent& event) override;
    void onDisable() override;
    void lateUpdate() override;
    static void describe(TypeBuilder<ScrollRect>& type);

  private:
    RectTransform* view() const;
    Rect contentBounds() const;
    void moveContent(Vec2 viewDelta);
    Vec2 clampOffset() const;
    Vec2 axisMask(Vec2 v) const;
    void updateScrollbar();

    bool dragging_ = false;
    Vec3 lastDragWorld_{};
    Vec2 velocity_{};
    Vec2 dragMoved_{};
    Vec2 lastContentOffset_{};
    bool contentSeen_ = false;
};

} // namespace engine
