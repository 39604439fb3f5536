// Lays the active children of a content object out in a grid: cells of a fixed size, row by row,
// `constraintCount` columns, in child order, from the top-left corner inside the padding. Each child's
// anchors and pivot-relative position are set so that its rectangle fills its cell. The content's own
// height is then sized to fit every row (so a scroll view sees how far it can scroll).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

#include <optional>

namespace engine
{

class RectTransform;

/// Space kept free inside the content's edges, in its local units.
struct Padding
{
    float left = 0, right = 0, top = 0, bottom = 0;
    friend bool operator==(const Padding&, const Padding&) = default;
    static void describe(RecordBuilder<Padding>& record);
};

/// A grid layout (component "GridLayoutGroup"); needs a RectTransform on its object and its children.
class GridLayoutGroup : public Component
{
  public:
    /// Size of one cell, local units.
    Vec2 cellSize{100, 100};
    /// Gap between columns (x) and rows (y), local units.
    Vec2 spacing;
    Padding padding;
    /// Number of columns (at least 1).
    int constraintCount = 2;
    /// Centre the columns horizontally in the content instead of starting at the left padding.
    bool centerColumns = false;
    /// Size the content's height to fit the rows.
    bool fitHeight = true;

    /// Places the children now, unless nothing it lays out from (children, the content's rectangle, the
    /// fields above) has changed since it last did (the engine calls it every frame after the frame steps).
    void layout();
    /// Height that fits the rows of the current active children, local units.
    float preferredHeight() const;

    void lateUpdate() override;
    static void describe(TypeBuilder<GridLayoutGroup>& type);

  private:
    /// What the last layout was made from.
    struct Placed
    {
        unsigned childrenVersion = 0;
        Rect area;
        Vec2 cellSize, spacing;
        Padding padding;
        int constraintCount = 0;
        bool centerColumns = false, fitHeight = false;
        friend bool operator==(const Placed&, const Placed&) = default;
    };

    int activeChildCount() const;
    Placed placing(const RectTransform& content) const;
    void placeChildren(const RectTransform& content);

    std::optional<Placed> placed_;
};

} // namespace engine
