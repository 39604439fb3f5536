// The wardrobe room's controls wait while the room is in the middle of something they would cut short:
// an item in the finger, a box opening or closing, a surprise outfit going on. Every control that waits
// asks here, so all of them refuse alike: with a short, gentle "not now" (the control wiggles and a soft
// sound plays, NotNow.h) instead of nothing.
#pragma once

namespace engine
{
class GameObject;
class World;
} // namespace engine

/// Whether the chosen character's wardrobe is busy: either box moves an item with the finger or plays
/// its open or close clip, or a surprise outfit is still going on. False when she is not in the room; she may
/// be hidden (behind the photo page).
bool wardrobeBusy(engine::World& world);

/// The one refusal path of the room's controls: true when the control must do nothing now because the
/// wardrobe is busy, after the "not now" answer. `control` is the tapped control's object (null when the
/// caller cannot name it: the sound alone answers).
bool refuseWhileBusy(engine::World& world, engine::GameObject* control);

/// The "not now" answer of a control that refuses a tap for a reason of its own: `control` wiggles and
/// the not-now sound plays (the sound alone when `control` is null).
void refuseTap(engine::World& world, engine::GameObject* control);
