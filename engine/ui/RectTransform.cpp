// Design note: the anchored position is kept together with the transform's local position it was last
// applied to (and the anchor reference point it was measured from). Whenever the local position
// differs from that record, code has moved the object through its Transform and the anchored position
// is measured anew; otherwise the stored anchored position holds and a changed reference point (the
// parent was resized) moves the object to keep it. Scene loading may set the fields in any order: they
// are stored raw and applied once, when the rectangle is first used or wakes. A rectangle that starts
// without an anchored position keeps an object placed away from its parent's origin where it is (code
// adding a rectangle to a placed object); one at the origin starts at its anchor (anchored position 0).
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"

namespace engine
{

namespace
{
Vec2 lerp(Vec2 a, Vec2 b, Vec2 t)
{
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}
} // namespace

void RectTransform::describe(TypeBuilder<RectTransform>& type)
{
    auto rawOrSet = [](void (RectTransform::*setter)(Vec2), Vec2 RectTransform::*raw)
    {
        return [setter, raw](RectTransform& rect, const Vec2& value)
        {
            if (rect.placed_)
                (rect.*setter)(value);
            else
                rect.*raw = value;
        };
    };
    type.accessor<Vec2>("anchorMin", &RectTransform::anchorMin,
                        rawOrSet(&RectTransform::setAnchorMin, &RectTransform::anchorMin_))
        .accessor<Vec2>("anchorMax", &RectTransform::anchorMax,
                        rawOrSet(&RectTransform::setAnchorMax, &RectTransform::anchorMax_))
        .accessor<Vec2>("pivot", &RectTransform::pivot,
                        rawOrSet(&RectTransform::setPivot, &RectTransform::pivot_))
        .accessor<Vec2>("anchoredPosition", &RectTransform::anchoredPosition,
                        [](RectTransform& rect, const Vec2& value)
                        {
                            if (rect.placed_)
                                rect.setAnchoredPosition(value);
                            else
                            {
                                rect.anchored_ = value;
                                rect.anchoredGiven_ = true;
                            }
                        })
        .accessor<Vec2>("sizeDelta", &RectTransform::sizeDelta,
                        rawOrSet(&RectTransform::setSizeDelta, &RectTransform::sizeDelta_))
        .property("rect",
                  [](const RectTransform& rect)
                  {
                      Rect r = rect.rect();
                      return Value::array({r.x, r.y, r.width, r.height});
                  });
}

void RectTransform::awake()
{
    place();
}

Vec2 RectTransform::localXY() const
{
    return transform().localPosition().xy();
}

RectTransform* RectTransform::parentRect() const
{
    GameObject* parent = gameObject().parent();
    return parent ? parent->getComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::reference() const
{
    RectTransform* parent = parentRect();
    if (!parent)
        return {};
    Rect area = parent->rect();
    Vec2 anchor = lerp(anchorMin_, anchorMax_, pivot_);
    return {area.x + area.width * anchor.x, area.y + area.height * anchor.y};
}

void RectTransform::place() const
{
    if (placed_)
        return;
    placed_ = true;
    if (anchoredGiven_ || localXY() == Vec2{})
        const_cast<RectTransform*>(this)->apply();
    else
    {
        lastReference_ = reference();
        lastApplied_ = localXY();
        anchored_ = lastApplied_ - lastReference_;
    }
}

void RectTransform::absorbMove() const
{
    place();
    Vec2 now = localXY();
    if (now == lastApplied_)
        return;
    lastReference_ = reference();
    lastApplied_ = now;
    anchored_ = now - lastReference_;
}

void RectTransform::apply()
{
    Vec2 ref = reference();
    Vec3 local = transform().localPosition();
    local.x = ref.x + anchored_.x;
    local.y = ref.y + anchored_.y;
    transform().setLocalPosition(local);
    lastApplied_ = local.xy();
    lastReference_ = ref;
}

Vec2 RectTransform::anchorMin() const
{
    place();
    return anchorMin_;
}

void RectTransform::setAnchorMin(Vec2 anchor)
{
    absorbMove();
    anchorMin_ = anchor;
    apply();
    refreshChildren();
}

Vec2 RectTransform::anchorMax() const
{
    place();
    return anchorMax_;
}

void RectTransform::setAnchorMax(Vec2 anchor)
{
    absorbMove();
    anchorMax_ = anchor;
    apply();
    refreshChildren();
}

Vec2 RectTransform::pivot() const
{
    place();
    return pivot_;
}

void RectTransform::setPivot(Vec2 pivot)
{
    absorbMove();
    pivot_ = pivot;
    lastReference_ = reference();
    anchored_ = lastApplied_ - lastReference_;
    refreshChildren();
}

Vec2 RectTransform::anchoredPosition() const
{
    absorbMove();
    return anchored_;
}

void RectTransform::setAnchoredPosition(Vec2 position)
{
    absorbMove();
    anchored_ = position;
    apply();
}

Vec2 RectTransform::sizeDelta() const
{
    place();
    return sizeDelta_;
}

void RectTransform::setSizeDelta(Vec2 delta)
{
    absorbMove();
    if (delta == sizeDelta_)
        return;
    sizeDelta_ = delta;
    refreshChildren();
}

Vec2 RectTransform::size() const
{
    place();
    RectTransform* parent = parentRect();
    if (!parent)
        return sizeDelta_;
    Vec2 span = parent->size();
    return {span.x * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            span.y * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
}

void RectTransform::setSize(Vec2 wanted)
{
    Vec2 now = size();
    setSizeDelta({sizeDelta_.x + wanted.x - now.x, sizeDelta_.y + wanted.y - now.y});
}

Rect RectTransform::rect() const
{
    Vec2 extent = size();
    return {-pivot_.x * extent.x, -pivot_.y * extent.y, extent.x, extent.y};
}

std::array<Vec3, 4> RectTransform::worldCorners() const
{
    Rect r = rect();
    const Transform& placement = transform();
    return {placement.transformPoint({r.x, r.y, 0}), placement.transformPoint({r.xMax(), r.y, 0}),
            placement.transformPoint({r.xMax(), r.yMax(), 0}), placement.transformPoint({r.x, r.yMax(), 0})};
}

Vec3 RectTransform::worldCenter() const
{
    Rect r = rect();
    return transform().transformPoint({r.x + r.width / 2, r.y + r.height / 2, 0});
}

bool RectTransform::containsWorldPoint(Vec2 point) const
{
    Vec3 scale = transform().lossyScale();
    if (scale.x == 0 || scale.y == 0)
        return false;
    Vec3 local = transform().inverseTransformPoint({point.x, point.y, transform().position().z});
    return rect().contains(local.xy());
}

void RectTransform::refreshLayout()
{
    absorbMove();
    if (reference() != lastReference_)
        apply();
    refreshChildren();
}

void RectTransform::refreshChildren()
{
    std::vector<GameObject*> pending(gameObject().children().begin(), gameObject().children().end());
    while (!pending.empty())
    {
        GameObject* child = pending.back();
        pending.pop_back();
        if (child->asleep())
            continue;
        if (RectTransform* rect = child->getComponent<RectTransform>())
            rect->refreshLayout();
        else
            pending.insert(pending.end(), child->children().begin(), child->children().end());
    }
}

} // namespace engine
