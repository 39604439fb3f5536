// The photo room's viewfinder: corner brackets around the part of the screen a photo takes, so a child
// can place herself inside it. It fills the band "Cam" (its rectangle is the capture band), and it shows
// only while the room's camera control shows: a capture hides the control within the frame of the
// request, before anything is drawn, so the frame is never in a photo; it comes back with the control
// when the photo page closes.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

/// The viewfinder (component on a UI object with a CanvasGroup, its brackets below it).
class Viewfinder : public engine::Component
{
  public:
    /// The camera control (with an Image) that the frame shows with (scene data).
    engine::Ref<engine::GameObject> control;

    void lateUpdate() override;
    /// The frame shows now.
    bool shown() const;

    static void describe(engine::TypeBuilder<Viewfinder>& type);
};
