// Touches and the primary pointer as the game reads them each frame. Backends (SDL, scenario scripts,
// tests) push raw pointer events into the queue; the engine turns them into per-frame touch states at
// the start of each frame. Screen positions are in pixels with the origin at the bottom-left, y up.
#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine
{

/// Phase of a touch in the current frame.
enum class TouchPhase
{
    Began,
    Moved,
    Stationary,
    Ended,
    Cancelled
};

/// One finger in the current frame.
struct Touch
{
    int fingerId = 0;
    /// Screen position in pixels, origin bottom-left.
    Vec2 position;
    /// Change of position since the last frame, in pixels.
    Vec2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

/// A raw pointer event pushed by a backend.
struct PointerInput
{
    enum class Kind
    {
        Down,
        Move,
        Up,
        Cancel
    };
    Kind kind = Kind::Down;
    int fingerId = 0;
    /// Screen position in pixels, origin bottom-left.
    Vec2 position;
    /// Emulated fingers (the pinch of the mouse wheel) never become the primary pointer.
    bool emulated = false;
};

/// Per-frame input state; owned by the world.
class Input
{
  public:
    /// Queues a raw event; it takes effect at the start of the next frame.
    void push(const PointerInput& event) { queue_.push_back(event); }
    /// Folds the queued events into this frame's touches (called by the engine once per frame).
    void beginFrame();

    /// Touches of this frame, in the order the fingers went down. A lifted finger is listed once more
    /// with phase Ended, then gone.
    int touchCount() const { return static_cast<int>(touches_.size()); }
    const Touch& touch(int index) const { return touches_[static_cast<size_t>(index)]; }
    const std::vector<Touch>& touches() const { return touches_; }

    /// The primary pointer (the first non-emulated finger) is held down.
    bool pointerHeld() const { return pointerHeld_; }
    /// The primary pointer went down in this frame.
    bool pointerWentDown() const { return pointerWentDown_; }
    /// The primary pointer went up in this frame.
    bool pointerWentUp() const { return pointerWentUp_; }
    /// The primary pointer's screen position (the last known one when not held).
    Vec2 pointerPosition() const { return pointerPosition_; }
    /// Finger id of the primary pointer, -1 when none is down.
    int pointerFinger() const { return pointerFinger_; }

    /// Forgets every finger (scene loads keep no touch).
    void clear();

    /// Mouse wheel (or +/- keys) of this frame: notches (positive away from the user) at a screen point.
    void pushWheel(float notches, Vec2 at)
    {
        pendingWheel_ += notches;
        wheelAt_ = at;
    }
    float wheelDelta() const { return wheel_; }
    Vec2 wheelPosition() const { return wheelAt_; }
    /// Queues the device's back key (Escape on a desktop); it takes effect at the start of the next frame.
    void pushBack() { pendingBack_ = true; }
    /// The back key was pressed for this frame (the UI clicks the scene's back control).
    bool backPressed() const { return back_; }
    /// While set (a pinch-to-size view is on), backends turn the wheel into a two-finger pinch of
    /// emulated fingers around the pointer instead of reporting it as a wheel.
    bool pinchEmulation = false;

  private:
    struct Finger
    {
        Touch touch;
        Vec2 lastFramePosition;
        bool emulated = false;
        bool down = true;
        bool movedThisFrame = false;
        bool reportedEnd = false;
    };
    std::vector<PointerInput> queue_;
    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    bool pointerHeld_ = false;
    bool pointerWentDown_ = false;
    bool pointerWentUp_ = false;
    Vec2 pointerPosition_;
    int pointerFinger_ = -1;
    float pendingWheel_ = 0;
    float wheel_ = 0;
    bool pendingBack_ = false;
    bool back_ = false;
    Vec2 wheelAt_;
};

} // namespace engine
