// The pupils watch the garment being dragged: they move a short way toward the finger, the head tilts
// with the finger's sideways motion and the back hair swings the other way; with no finger or no drag
// everything eases back to rest. Once per lifetime the head snaps to full tilt toward the finger.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

class BoxAnimLeft;
class BoxAnimRight;

/// The eyes-follow component on the object "eyes" (the pupils).
class EyesLook : public engine::Component
{
  public:
    /// Set once the head snap has been used; false again only when the component starts.
    bool firstTime = false;
    /// The left and right boxes, whose headPos flags the snap reads and clears.
    engine::Ref<BoxAnimLeft> animLeft;
    engine::Ref<BoxAnimRight> animRight;
    /// Origin of the gaze direction (its position only).
    engine::Ref<engine::GameObject> reference;
    /// Turned by the follow rule; upright at z 180.
    engine::Ref<engine::GameObject> head;
    /// Back hair; optional (every hair step is skipped when unset).
    engine::Ref<engine::GameObject> hairBack;
    /// Gain applied to the gaze vector.
    float factor = 0.25f;
    /// Length limits of the horizontal and vertical pupil offsets, world units.
    float limitX = 0.08f;
    float limitY = 0.08f;
    /// Follow switched on (written by the wardrobe while a garment is dragged).
    bool moveEyes = false;

    void start() override;
    void update() override;
    /// Sets moveEyes (for scene bindings).
    void MoveEyes(bool status);

    static void describe(engine::TypeBuilder<EyesLook>& type);

  private:
    /// Eases pupils, head and hair back to rest.
    void rest();
    /// Steers pupils, head and hair from the first touch.
    void follow(const engine::Touch& touch);

    /// Rest position of the pupils (own world position at start).
    engine::Vec3 center_;
    bool reportedMissing_ = false;
};
