/*
 * Turns queued pointer events into one consistent touch state per frame. beginFrame drops the
 * fingers that ended last frame, applies the queue to the rest, rebuilds the touch list and then
 * derives the primary pointer from the same fingers. Events that would hide a finger's first frame
 * stay queued for the next call.
 */
#include "engine/core/Input.h"

#include <algorithm>
#include <utility>

namespace engine
{

void Input::beginFrame()
{
    // Lifted fingers stay listed for the frame that reports their end, so they are removed only
    // now.
    std::erase_if(fingers_, [](const Finger& finger) { return !finger.down; });
    for (Finger& finger : fingers_)
    {
        // The position at the end of the last frame is the base for this frame's delta, so it is
        // saved before events move the finger.
        finger.lastFramePosition = finger.touch.position;
        finger.movedThisFrame = false;
        finger.touch.phase = TouchPhase::Stationary;
    }

    wheel_ = pendingWheel_;
    pendingWheel_ = 0;
    back_ = std::exchange(pendingBack_, false);

    std::vector<PointerInput> deferred;
    std::vector<int> began;
    for (const PointerInput& event : queue_)
    {
        bool beganThisFrame = std::find(began.begin(), began.end(), event.fingerId) != began.end();
        bool hasDeferred = std::any_of(deferred.begin(), deferred.end(),
                                       [&](const PointerInput& e) { return e.fingerId == event.fingerId; });
        auto finger = std::find_if(fingers_.begin(), fingers_.end(),
                                   [&](const Finger& f) { return f.touch.fingerId == event.fingerId; });
        // A Down and Up in one batch would leave no frame with the finger held. The Up therefore
        // waits: this frame shows Began, the next Ended. Once one event of a finger waits, its
        // later ones wait too, so that a Move cannot overtake the Up.
        if (hasDeferred || (beganThisFrame && event.kind != PointerInput::Kind::Move))
        {
            deferred.push_back(event);
            continue;
        }
        switch (event.kind)
        {
        case PointerInput::Kind::Down:
            if (finger == fingers_.end())
            {
                Finger fresh;
                fresh.touch = {event.fingerId, event.position, {}, TouchPhase::Began};
                fresh.lastFramePosition = event.position;
                fresh.emulated = event.emulated;
                fingers_.push_back(fresh);
                began.push_back(event.fingerId);
            }
            else
            {
                finger->touch.position = event.position;
                finger->movedThisFrame = true;
            }
            break;
        case PointerInput::Kind::Move:
            if (finger != fingers_.end())
            {
                finger->touch.position = event.position;
                finger->movedThisFrame = true;
                if (beganThisFrame)
                    finger->lastFramePosition = event.position;
            }
            break;
        case PointerInput::Kind::Up:
        case PointerInput::Kind::Cancel:
            if (finger != fingers_.end())
            {
                finger->touch.position = event.position;
                finger->down = false;
                finger->touch.phase =
                    event.kind == PointerInput::Kind::Up ? TouchPhase::Ended : TouchPhase::Cancelled;
            }
            break;
        }
    }
    // Deferred events go to the front of the next frame's queue, ahead of whatever is pushed
    // meanwhile.
    queue_ = std::move(deferred);

    touches_.clear();
    for (Finger& finger : fingers_)
    {
        bool isNew = std::find(began.begin(), began.end(), finger.touch.fingerId) != began.end();
        finger.touch.deltaPosition = isNew ? Vec2{} : finger.touch.position - finger.lastFramePosition;
        if (isNew)
            finger.touch.phase = TouchPhase::Began;
        else if (finger.down)
            finger.touch.phase =
                finger.touch.deltaPosition == Vec2{} ? TouchPhase::Stationary : TouchPhase::Moved;
        touches_.push_back(finger.touch);
    }

    // Fingers are kept in the order they went down. A lifted first finger is still primary in its
    // last frame; a second finger still down takes over in the next one, held but without
    // pointerWentDown.
    const Finger* primary = nullptr;
    for (const Finger& finger : fingers_)
        if (!finger.emulated)
        {
            primary = &finger;
            break;
        }
    bool wasHeld = pointerHeld_;
    pointerHeld_ = primary && primary->down;
    pointerWentDown_ =
        primary && std::find(began.begin(), began.end(), primary->touch.fingerId) != began.end();
    pointerWentUp_ = wasHeld && !pointerHeld_;
    pointerFinger_ = pointerHeld_ ? primary->touch.fingerId : -1;
    if (primary)
        pointerPosition_ = primary->touch.position;
}

// Drops fingers without reporting an end, so pointerWentUp stays false. Later Move or Up events of
// a forgotten finger find no entry and are ignored.
void Input::clear()
{
    queue_.clear();
    fingers_.clear();
    touches_.clear();
    pointerHeld_ = pointerWentDown_ = pointerWentUp_ = false;
    pointerFinger_ = -1;
}

} // namespace engine
