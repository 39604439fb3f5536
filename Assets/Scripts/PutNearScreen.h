// Pins the back button near the screen's left edge and the take-photo and photo-room buttons near its
// right edge, whatever the screen's width: when the main room starts, and again in the first frame
// after the screen changes size (a resized window), so the buttons never wait for the next scene.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

/// Component under "mainControllers".
class PutNearScreen : public engine::Component
{
  public:
    /// The take-photo button; has a RectTransform (scene data).
    engine::Ref<engine::GameObject> tkPht;
    /// The photo-room button; placed at the take-photo button's x (scene data).
    engine::Ref<engine::GameObject> rmPht;
    /// The back button; has a RectTransform (scene data).
    engine::Ref<engine::GameObject> back;

    void start() override;
    void update() override;

    static void describe(engine::TypeBuilder<PutNearScreen>& type);

  private:
    /// Places the three buttons for the current screen and remembers its size.
    void place();

    float screen_width = 0;
    float screen_height = 0;
};
