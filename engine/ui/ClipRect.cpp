// Design note: a cell is judged in the clip's local units (its world corners brought into the clip), so
// a clip that moves or scales with its cells, as a sliding panel does, judges nothing again. A sleeping
// cell misses the canvas's per-frame layout refresh, so each judged cell refreshes its own layout first.
#include "engine/ui/ClipRect.h"

#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

Rect boundsOf(const std::array<Vec3, 4>& corners, const Transform* into)
{
    Vec2 lo{INFINITY, INFINITY};
    Vec2 hi{-INFINITY, -INFINITY};
    for (Vec3 corner : corners)
    {
        Vec2 p = into ? into->inverseTransformPoint(corner).xy() : corner.xy();
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect overlap(Rect a, Rect b)
{
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

/// True when two rectangles share no point (touching edges do not count as shared).
bool apart(Rect a, Rect b)
{
    return a.xMax() <= b.x || b.xMax() <= a.x || a.yMax() <= b.y || b.yMax() <= a.y;
}

} // namespace

void ClipRect::describe(TypeBuilder<ClipRect>& type)
{
    type.field("cells", &ClipRect::cells);
}

std::optional<Rect> ClipRect::worldBounds() const
{
    RectTransform* rect = gameObject().getComponent<RectTransform>();
    if (!rect)
        return std::nullopt;
    return boundsOf(rect->worldCorners(), nullptr);
}

std::optional<Rect> ClipRect::clipAbove(const GameObject& object)
{
    std::optional<Rect> shown;
    for (const GameObject* at = object.parent(); at; at = at->parent())
    {
        const ClipRect* clip = at->getComponent<ClipRect>();
        if (!clip || !clip->enabled())
            continue;
        if (std::optional<Rect> own = clip->worldBounds())
            shown = shown ? overlap(*shown, *own) : *own;
    }
    return shown;
}

std::optional<Rect> ClipRect::shownPart(const RectTransform& rect)
{
    Rect whole = boundsOf(rect.worldCorners(), nullptr);
    std::optional<Rect> clip = clipAbove(rect.gameObject());
    if (!clip)
        return whole;
    Rect shown = overlap(whole, *clip);
    if (!(shown.width > 0 && shown.height > 0))
        return std::nullopt;
    return shown;
}

std::optional<ClipRect::Judged> ClipRect::current() const
{
    RectTransform* own = gameObject().getComponent<RectTransform>();
    RectTransform* parent = cells.get();
    if (!own || !parent)
        return std::nullopt;
    return Judged{&parent->gameObject(), parent->gameObject().childrenVersion(), own->rect(),
                  boundsOf(parent->worldCorners(), &transform())};
}

void ClipRect::lateUpdate()
{
    std::optional<Judged> now = current();
    if (now == judged_)
        return;
    if (!now || !judged_ || now->parent != judged_->parent)
        wakeCells();
    judged_ = now;
    judgedParent_ = now ? &cells->gameObject() : nullptr;
    if (now)
        judgeCells();
}

void ClipRect::judgeCells()
{
    Rect clip = gameObject().getComponent<RectTransform>()->rect();
    for (GameObject* cell : cells->gameObject().children())
    {
        RectTransform* rect = cell->getComponent<RectTransform>();
        if (!rect)
        {
            cell->setAsleep(false);
            continue;
        }
        rect->refreshLayout();
        cell->setAsleep(apart(boundsOf(rect->worldCorners(), &transform()), clip));
    }
}

void ClipRect::wakeCells()
{
    if (GameObject* parent = judgedParent_.get())
        for (GameObject* cell : parent->children())
            cell->setAsleep(false);
}

void ClipRect::onDisable()
{
    wakeCells();
    judged_.reset();
    judgedParent_ = nullptr;
}

} // namespace engine
