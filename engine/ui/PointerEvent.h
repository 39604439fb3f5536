// What the UI event system tells a component about the primary pointer: where it is on the screen,
// where the press began, how far it moved since the last frame and the world point under it.
#pragma once

#include "engine/core/Math.h"

namespace engine
{

/// One pointer event (down, up, enter, exit, click, begin-drag, drag, end-drag); valid during the call.
struct PointerEvent
{
    /// Finger id of the pointer.
    int pointerId = 0;
    /// Screen position in pixels, origin bottom-left.
    Vec2 position;
    /// Screen position in pixels where the current press began (the last press when none is held).
    Vec2 pressPosition;
    /// Change of the screen position since the last frame, in pixels.
    Vec2 delta;
    /// The screen position through the main camera: x, y in world units, z the camera's z.
    Vec3 worldPosition;
    /// True while the press drives a drag (it moved beyond the drag threshold over a drag handler).
    bool dragging = false;
};

} // namespace engine
