// Design note: all scroll arithmetic happens in the viewport's local units: the content's rectangle is
// measured there (its world corners brought into the viewport), and a move computed there is turned
// into a world offset of the content's transform, so content and viewport may sit at any depth and
// scale. While dragged, the speed is estimated from the moves of each frame; after release it decays by
// decelerationRate per second and drops to zero at an end (clamped movement).
#include "engine/ui/ScrollRect.h"

#include "engine/core/World.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/PointerEvent.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{
// In viewport units: smaller overflows, corrections and moves count as none, so rounding noise
// does not fire onValueChanged.
constexpr float kTolerance = 1e-3f;
// Viewport units per second. Exponential decay alone would creep on for a long time, so slower
// speeds are cut to zero.
constexpr float kStopSpeed = 1;
} // namespace

void Scrollbar::describe(TypeBuilder<Scrollbar>& type)
{
    type.field("value", &Scrollbar::value)
        .field("size", &Scrollbar::size)
        .field("handleRect", &Scrollbar::handleRect)
        .field("vertical", &Scrollbar::vertical);
}

void Scrollbar::set(float newValue, float newSize)
{
    value = clamp01(newValue);
    size = clamp01(newSize);
    RectTransform* handle = handleRect.get();
    if (!handle)
        return;
    // The handle covers `size` of the track and slides over the rest: value 0.5 with size 0.2
    // spans anchors 0.4 to 0.6, and value 1 ends exactly at 1.
    float start = value * (1 - size);
    Vec2 low = handle->anchorMin();
    Vec2 high = handle->anchorMax();
    (vertical ? low.y : low.x) = start;
    (vertical ? high.y : high.x) = start + size;
    // Written only on change, because each setter re-applies the handle's position and refreshes
    // the rectangles below it.
    if (low != handle->anchorMin())
        handle->setAnchorMin(low);
    if (high != handle->anchorMax())
        handle->setAnchorMax(high);
}

void ScrollRect::describe(TypeBuilder<ScrollRect>& type)
{
    type.field("content", &ScrollRect::content)
        .field("viewport", &ScrollRect::viewport)
        .field("horizontal", &ScrollRect::horizontal)
        .field("vertical", &ScrollRect::vertical)
        .field("inertia", &ScrollRect::inertia)
        .field("decelerationRate", &ScrollRect::decelerationRate)
        .field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .field("verticalScrollbar", &ScrollRect::verticalScrollbar)
        .field("onValueChanged", &ScrollRect::onValueChanged)
        .accessor<float>("verticalNormalizedPosition", &ScrollRect::verticalNormalizedPosition,
                         &ScrollRect::setVerticalNormalizedPosition)
        .accessor<float>("horizontalNormalizedPosition", &ScrollRect::horizontalNormalizedPosition,
                         &ScrollRect::setHorizontalNormalizedPosition);
}

// May still be null when the viewport is unset and the own object has no rectangle, so callers
// check the result.
RectTransform* ScrollRect::view() const
{
    return viewport ? viewport.get() : gameObject().getComponent<RectTransform>();
}

Rect ScrollRect::contentBounds() const
{
    RectTransform* window = view();
    if (!content || !window)
        return {};
    // Starts inside out so that the first corner sets both ends. Taking all four corners gives the
    // enclosing box even if the content is rotated against the viewport.
    Vec2 lo{INFINITY, INFINITY};
    Vec2 hi{-INFINITY, -INFINITY};
    for (Vec3 corner : content->worldCorners())
    {
        Vec2 p = window->transform().inverseTransformPoint(corner).xy();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Vec2 ScrollRect::axisMask(Vec2 v) const
{
    return {horizontal ? v.x : 0, vertical ? v.y : 0};
}

void ScrollRect::moveContent(Vec2 viewDelta)
{
    RectTransform* window = view();
    if (!content || !window || viewDelta == Vec2{})
        return;
    const Transform& frame = window->transform();
    // Subtracting the transformed origin cancels the viewport's position and leaves only its scale
    // and rotation.
    Vec3 worldDelta = frame.transformPoint({viewDelta.x, viewDelta.y, 0}) - frame.transformPoint({});
    Transform& moved = content->transform();
    // Moves the Transform directly; the content's RectTransform measures its anchored position
    // anew when next asked.
    moved.setPosition(moved.position() + worldDelta);
}

// The move that brings the content back within its limits, zero when it is there already. Content
// that fits is pinned to the left and top edges. Larger content may leave no gap: a 300-high box
// with its bottom at 20 in a view spanning 0 to 100 gets -20.
Vec2 ScrollRect::clampOffset() const
{
    RectTransform* window = view();
    if (!content || !window)
        return {};
    Rect box = contentBounds();
    Rect shown = window->rect();
    Vec2 offset;
    if (box.width <= shown.width || box.x > shown.x)
        offset.x = shown.x - box.x;
    else if (box.xMax() < shown.xMax())
        offset.x = shown.xMax() - box.xMax();
    if (box.height <= shown.height || box.yMax() < shown.yMax())
        offset.y = shown.yMax() - box.yMax();
    else if (box.y > shown.y)
        offset.y = shown.y - box.y;
    if (std::fabs(offset.x) < kTolerance)
        offset.x = 0;
    if (std::fabs(offset.y) < kTolerance)
        offset.y = 0;
    return axisMask(offset);
}

float ScrollRect::verticalNormalizedPosition() const
{
    RectTransform* window = view();
    if (!content || !window)
        return 1;
    Rect box = contentBounds();
    Rect shown = window->rect();
    float range = box.height - shown.height;
    // 1 shows the top and 0 the bottom: a view spanning 0 to 100 over 300-high content whose
    // bottom is at -50 gives 50 / 200 = 0.25. Content that fits reads as 1.
    return range > kTolerance ? (shown.y - box.y) / range : 1;
}

void ScrollRect::setVerticalNormalizedPosition(float position)
{
    RectTransform* window = view();
    if (!content || !window)
        return;
    Rect box = contentBounds();
    Rect shown = window->rect();
    float range = box.height - shown.height;
    if (range <= kTolerance)
        return;
    // The getter's formula solved for the content's bottom edge, minus where that edge is now. The
    // `vertical` switch is not consulted.
    moveContent({0, shown.y - clamp01(position) * range - box.y});
}

float ScrollRect::horizontalNormalizedPosition() const
{
    RectTransform* window = view();
    if (!content || !window)
        return 0;
    Rect box = contentBounds();
    Rect shown = window->rect();
    float range = box.width - shown.width;
    // 0 shows the left end and 1 the right; content that fits reads as 0.
    return range > kTolerance ? (shown.x - box.x) / range : 0;
}

void ScrollRect::setHorizontalNormalizedPosition(float position)
{
    RectTransform* window = view();
    if (!content || !window)
        return;
    Rect box = contentBounds();
    Rect shown = window->rect();
    float range = box.width - shown.width;
    if (range <= kTolerance)
        return;
    moveContent({shown.x - clamp01(position) * range - box.x, 0});
}

void ScrollRect::scrollWheel(float notches)
{
    if (!isActiveAndEnabled())
        return;
    float distance = notches * scrollSensitivity;
    // Positive notches move the content down, revealing what lies above. The wheel drives the
    // horizontal axis only when vertical scrolling is off.
    moveContent(vertical ? Vec2{0, -distance} : axisMask({distance, 0}));
    moveContent(clampOffset());
    // Drops leftover inertia so that it does not carry on from the wheel's new position.
    velocity_ = {};
}

bool ScrollRect::onBeginDrag(const PointerEvent& event)
{
    dragging_ = true;
    velocity_ = {};
    dragMoved_ = {};
    lastDragWorld_ = event.worldPosition;
    return true;
}

bool ScrollRect::onDrag(const PointerEvent& event)
{
    RectTransform* window = view();
    if (!dragging_ || !window)
        return true;
    const Transform& frame = window->transform();
    // Both world points go through the viewport's current transform, so its position cancels out
    // and the content follows the pointer at any scale.
    Vec2 delta = axisMask(
        (frame.inverseTransformPoint(event.worldPosition) - frame.inverseTransformPoint(lastDragWorld_))
            .xy());
    lastDragWorld_ = event.worldPosition;
    moveContent(delta);
    Vec2 correction = clampOffset();
    moveContent(correction);
    // Adds up what the content really moved: a drag of 30 cut back by 10 counts as 20, so pushing
    // against an end builds up no speed.
    dragMoved_ = dragMoved_ + delta + correction;
    return true;
}

bool ScrollRect::onEndDrag(const PointerEvent&)
{
    // The speed is kept; lateUpdate() carries on with it as inertia.
    dragging_ = false;
    return true;
}

// A disabled component misses onEndDrag, so the drag state is cleared here; otherwise it would
// still count as dragged when enabled again.
void ScrollRect::onDisable()
{
    dragging_ = false;
    velocity_ = {};
    dragMoved_ = {};
}

void ScrollRect::updateScrollbar()
{
    Scrollbar* bar = verticalScrollbar.get();
    RectTransform* window = view();
    if (!bar || !window)
        return;
    Rect box = contentBounds();
    // The visible share of the content: a view of 100 over 300 gives a third. Values above 1, from
    // content shorter than the view, are clamped by set().
    float size = box.height > 0 ? window->rect().height / box.height : 1;
    bar->set(verticalNormalizedPosition(), size);
}

void ScrollRect::lateUpdate()
{
    if (!content || !view())
        return;
    // Laid out before any clamping, so that a changed grid height counts this frame whichever
    // component updates first.
    if (auto* grid = content->gameObject().getComponent<GridLayoutGroup>();
        grid && grid->isActiveAndEnabled())
        grid->layout();

    float dt = world().deltaTime();
    if (dragging_)
    {
        if (dt > 0)
        {
            // Smooths the speed over several frames: at dt 0.02 the blend is 0.2, so a 10-unit
            // move (500 per second) lifts a resting speed to 100. Frames without movement measure
            // zero, so holding still before release bleeds the speed off.
            float blend = std::min(1.0f, dt * 10);
            Vec2 measured = dragMoved_ * (1 / dt);
            velocity_ = velocity_ + (measured - velocity_) * blend;
        }
        dragMoved_ = {};
    }
    else if (inertia && dt > 0 && velocity_ != Vec2{})
    {
        // The rate is the share of speed left after one second, whatever the frame rate: 0.25 over
        // half a second leaves half.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        if (std::fabs(velocity_.x) < kStopSpeed)
            velocity_.x = 0;
        if (std::fabs(velocity_.y) < kStopSpeed)
            velocity_.y = 0;
        moveContent(axisMask(velocity_ * dt));
    }
    else if (!inertia)
        velocity_ = {};

    // Done every frame, even at rest, because the content or viewport may have been resized. An
    // axis that needed correcting has hit its end and loses its speed.
    Vec2 correction = clampOffset();
    moveContent(correction);
    if (correction.x != 0)
        velocity_.x = 0;
    if (correction.y != 0)
        velocity_.y = 0;

    updateScrollbar();
    Rect box = contentBounds();
    Vec2 offset{box.x, box.y};
    // Compares positions between frames, so drags, wheel, inertia and code moves are all noticed.
    // The first frame has nothing to compare with and reports no change.
    bool moved = contentSeen_ && (std::fabs(offset.x - lastContentOffset_.x) > kTolerance ||
                                  std::fabs(offset.y - lastContentOffset_.y) > kTolerance);
    lastContentOffset_ = offset;
    contentSeen_ = true;
    // Invoked last, so listeners find the scrollbar and the remembered offset already up to date.
    if (moved)
        onValueChanged.invoke();
}

} // namespace engine
