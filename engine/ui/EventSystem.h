// The UI event system (a system of the Ui phase, added by the app): it turns the primary pointer of
// engine::Input into pointer events for UI components. Game code may read Input as well; UI events
// come in addition, never instead.
//
// Each frame:
// - Raycast: the hit is the top-most image (highest drawing order, then last in scene order) that is
//   enabled, catches raycasts, sits on an active object, is not below a CanvasGroup that lets raycasts
//   through, is not asleep, and whose rectangle contains the pointer's world point, inside every clip
//   above it (ClipRect). Only UI images count; a full-screen image blocks everything under it.
// - Delivery: an event goes up the chain from the hit object to its parents and is delivered to every
//   active and enabled component of the first object on which some component handles that event kind
//   (its hook returns true); objects below in the chain that handle nothing pass it on.
// - Enter/exit: while the pointer is held (touch screens know no hover) the hit object and all its
//   parents are "hovered"; as that set changes, objects leaving it get onPointerExit (deepest first),
//   objects joining it onPointerEnter (deepest first). On release every hovered object gets an exit.
// - Press: enter (if new), then onPointerDown. The object that handled it is the pressed object.
// - Drag: the first object up the press chain with an active and enabled drag handler (handlesDrag(),
//   a scroll view) when the press begins is its drag object. Once the press has moved more than
//   dragThreshold pixels from where it began, the drag begins: the pressed object (unless it is the
//   drag object) gets onPointerUp and loses its click, and the drag object's active and enabled components
//   get onBeginDrag, then onDrag each frame the pointer moves, and onEndDrag on release (a handler switched
//   off meanwhile just misses them).
// - Release, in this order: onPointerUp to the pressed object (when not already sent); onPointerClick
//   to it when no drag took the press and the release hit is the pressed object or one of its
//   children (when nothing handled the press, the click climbs the press chain to the first object
//   that is also under the release point and handles it); onEndDrag; then the exits.
// - Wheel (Input::wheelDelta, when pinch emulation is off): the first enabled ScrollRect up the chain of
//   the image under Input::wheelPosition scrolls.
// Controls below a CanvasGroup that is not interactable get no press, release or click.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "engine/ui/PointerEvent.h"

#include <vector>

namespace engine
{

class RectTransform;
class UiImage;

/// Turns the primary pointer into UI events (Ui phase).
class EventSystem : public System
{
  public:
    /// Pixels a press must move before it becomes a drag.
    float dragThreshold = 10;

    Phase phase() const override { return Phase::Ui; }
    void run(World& world) override;
    void onSceneUnload(World& world) override;

    /// The image a screen point (pixels, origin bottom-left) hits, or null.
    static UiImage* raycast(const World& world, Vec2 screenPoint);
    /// True when the primary pointer's position is over a UI image that catches raycasts.
    bool isPointerOverUi() const { return pointerOverUi_; }
    /// The object receiving the current drag, or null.
    GameObject* dragObject() const { return drag_.get(); }
    /// Screen point (pixels, origin bottom-left) of a rectangle's centre through the main camera;
    /// (0, 0) without a camera.
    static Vec2 screenCenter(const RectTransform& rect);

  private:
    /// The back key: clicks the Button of the active object tagged "BackControl" on the top-most canvas
    /// (highest sorting order; the first in scene order among equals), when there is one.
    static void clickBackControl(World& world);
    void press(PointerEvent& event, const std::vector<Ref<GameObject>>& chain);
    void move(PointerEvent& event);
    void release(PointerEvent& event, const std::vector<Ref<GameObject>>& releaseChain);
    void updateHover(const std::vector<Ref<GameObject>>& chain, const PointerEvent& event);
    void exitAll(const PointerEvent& event);
    void wheel(World& world);

    Ref<GameObject> pressHit_;
    std::vector<Ref<GameObject>> pressChain_;
    Ref<GameObject> pressed_;
    Ref<GameObject> drag_;
    std::vector<Ref<GameObject>> hovered_;
    Vec2 pressPosition_;
    Vec2 lastPosition_;
    int pressFinger_ = -1;
    bool pressActive_ = false;
    bool dragBegun_ = false;
    bool upSent_ = false;
    bool pointerOverUi_ = false;
};

} // namespace engine
