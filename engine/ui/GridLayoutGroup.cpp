/*
 * Turns a content object's children into rows and columns by writing anchors, size and position
 * into each child's RectTransform. Each lateUpdate() calls layout(), which compares a snapshot of
 * its inputs with the one stored after the last run and returns early when they match. Otherwise
 * the content height is settled first, because rows are measured down from the content's top edge;
 * then the children are placed and a new snapshot is stored.
 */
#include "engine/ui/GridLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine
{

void Padding::describe(RecordBuilder<Padding>& record)
{
    record.field("left", &Padding::left)
        .field("right", &Padding::right)
        .field("top", &Padding::top)
        .field("bottom", &Padding::bottom);
}

void GridLayoutGroup::describe(TypeBuilder<GridLayoutGroup>& type)
{
    type.field("cellSize", &GridLayoutGroup::cellSize)
        .field("spacing", &GridLayoutGroup::spacing)
        .field("padding", &GridLayoutGroup::padding)
        .field("constraintCount", &GridLayoutGroup::constraintCount)
        .field("centerColumns", &GridLayoutGroup::centerColumns)
        .field("fitHeight", &GridLayoutGroup::fitHeight);
}

int GridLayoutGroup::activeChildCount() const
{
    return static_cast<int>(std::count_if(
        gameObject().children().begin(), gameObject().children().end(),
        [](const GameObject* child) { return child->activeSelf() && child->getComponent<RectTransform>(); }));
}

float GridLayoutGroup::preferredHeight() const
{
    int columns = std::max(1, constraintCount);
    // Rounds up so a partly filled row counts: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    // With no children only the padding remains.
    int rows = (activeChildCount() + columns - 1) / columns;
    float cells = rows > 0 ? float(rows) * cellSize.y + float(rows - 1) * spacing.y : 0;
    return padding.top + cells + padding.bottom;
}

GridLayoutGroup::Placed GridLayoutGroup::placing(const RectTransform& content) const
{
    return {gameObject().childrenVersion(),
            content.rect(),
            cellSize,
            spacing,
            padding,
            constraintCount,
            centerColumns,
            fitHeight};
}

void GridLayoutGroup::layout()
{
    RectTransform* content = gameObject().getComponent<RectTransform>();
    if (!content || placing(*content) == placed_)
        return;
    if (fitHeight)
    {
        Vec2 size = content->size();
        float height = preferredHeight();
        if (size.y != height)
            content->setSize({size.x, height});
    }
    placeChildren(*content);
    // Taken again after placing, since fitting the height may have changed the rectangle; the
    // earlier snapshot would never match and would force another layout next frame.
    placed_ = placing(*content);
}

void GridLayoutGroup::placeChildren(const RectTransform& content)
{
    int columns = std::max(1, constraintCount);
    Rect area = content.rect();
    float left = area.x + padding.left;
    if (centerColumns)
    {
        float gridWidth = float(columns) * cellSize.x + float(columns - 1) * spacing.x;
        // Width 500, no padding and two 100-wide columns 20 apart give a grid of 220 and a shift
        // of 140. A grid wider than the space gives a negative shift and overhangs both sides
        // equally.
        left += (area.width - padding.left - padding.right - gridWidth) / 2;
    }
    float top = area.yMax() - padding.top;

    int index = 0;
    for (GameObject* child : gameObject().children())
    {
        RectTransform* cell = child->getComponent<RectTransform>();
        if (!child->activeSelf() || !cell)
            continue;
        int column = index % columns;
        int row = index / columns;
        // Counts placed children only, so skipped ones leave no hole in the grid.
        ++index;
        float cellLeft = left + float(column) * (cellSize.x + spacing.x);
        float cellTop = top - float(row) * (cellSize.y + spacing.y);
        // With both anchors at the top-left corner, sizeDelta is the plain cell size and positions
        // are measured from that corner.
        if (cell->anchorMin() != Vec2{0, 1})
            cell->setAnchorMin({0, 1});
        if (cell->anchorMax() != Vec2{0, 1})
            cell->setAnchorMax({0, 1});
        cell->setSizeDelta(cellSize);
        Vec2 pivot = cell->pivot();
        // Converts the cell's top-left corner to its pivot point: the first 100 × 100 cell with a
        // centred pivot and no padding lands at (50, -50).
        cell->setAnchoredPosition(
            {cellLeft - area.x + pivot.x * cellSize.x, cellTop - area.yMax() - (1 - pivot.y) * cellSize.y});
    }
}

void GridLayoutGroup::lateUpdate()
{
    layout();
}

} // namespace engine
