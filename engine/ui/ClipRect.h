// A clipping viewport: everything below its object is drawn and hit only inside its rectangle (the
// world x and y bounds of its RectTransform; clips below clips keep the overlap of all of them). Its
// cells, the children of `cells` (a scroll view's content), sleep (GameObject::setAsleep) while their
// own rectangle lies wholly outside the clip and wake as soon as a part of it comes in. They are judged
// again only when the cells' parent moves or changes size against the clip, its children change, or the
// clip's rectangle changes, so cells out of view cost nothing from frame to frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

#include <optional>

namespace engine
{

class RectTransform;

/// A clipping rectangle (component "ClipRect"); needs a RectTransform on its object.
class ClipRect : public Component
{
  public:
    /// The rectangle whose children are the clip's cells (a scroll view's content); unset: no cell
    /// sleeps, the clip only clips.
    Ref<RectTransform> cells;

    /// The world x and y bounds inside which everything below `object` shows: the overlap of every
    /// enabled clip on its parents and above (an empty rectangle when they do not overlap), or nothing
    /// when no clip is above it.
    static std::optional<Rect> clipAbove(const GameObject& object);
    /// The world x and y bounds of the part of a rectangle that the clips above it let show; nothing
    /// when none of it shows.
    static std::optional<Rect> shownPart(const RectTransform& rect);
    /// The clip's own rectangle in world x and y bounds, or nothing without a RectTransform.
    std::optional<Rect> worldBounds() const;

    void lateUpdate() override;
    void onDisable() override;
    static void describe(TypeBuilder<ClipRect>& type);

  private:
    /// What the cells' sleep was last judged from.
    struct Judged
    {
        const GameObject* parent = nullptr;
        unsigned childrenVersion = 0;
        Rect clip;
        Rect cellsArea;
        friend bool operator==(const Judged&, const Judged&) = default;
    };

    std::optional<Judged> current() const;
    void judgeCells();
    void wakeCells();

    std::optional<Judged> judged_;
    Ref<GameObject> judgedParent_;
};

} // namespace engine
