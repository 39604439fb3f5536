// Small reusable motions for a scene object, one mode per frame chosen by flags: swing, fade, turn,
// shrink, grow and their combinations. Works on the object's rotation and scale and on the colour of
// its SpriteRenderer, or for mode 9 on its UI Image and RectTransform. Modes 1 and 2 follow the frame
// time; the others step per frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace engine
{
class RectTransform;
} // namespace engine

/// The motion effects component.
class ObjectAnimations : public engine::Component
{
  public:
    /// Mode 1: swing about z around the starting orientation.
    bool objectSwing = false;
    /// Current swing direction (true when the component starts).
    bool forward = true;
    /// z component of the world rotation quaternion at start: the swing's centre.
    float angle = 0;
    /// -1 when the local z angle at start is above 180 degrees, else 1.
    int constant = 1;
    /// Mode 2: fade the sprite out, one alpha unit per second.
    bool changeAlpha = false;
    /// Mode 3: turn 5 degrees and shrink per frame, then destroy the object.
    bool turn_smaller = false;
    float turnSmallerScalar = 0.02f;
    /// Mode 4: turn for ever.
    bool turn = false;
    /// Degrees per frame of mode 4.
    float turnSpeedScalar = 5;
    /// Mode 5: shrink to smallerSize, then destroy the object.
    bool smaller = false;
    float smallerSpeedScalar = 0.02f;
    float smallerSize = 0.5f;
    /// Mode 6: grow to scale 1.
    bool bigger = false;
    float biggerSpeedScalar = 0.02f;
    /// Mode 7: shrink and fade the sprite, then destroy the object.
    bool smaller_changeAlpha = false;
    float smallerChangeAlphaScalar = 0.02f;
    /// Mode 8: grow and fade the sprite in.
    bool bigger_changeAlpha = false;
    float biggerChangeAlphaScalar = 0.02f;
    /// Mode 9: centre the pivot, turn, shrink and fade the UI Image, then switch the image off.
    bool turn_smaller_changeAlpha = false;
    float turnSmallerChangeAlphaScalar = 0.02f;

    void start() override;
    void update() override;

    /// Sets a rectangle's pivot and then shifts its world position by (+4.485, -4.485), z becoming 0
    /// (the inverse of OpenScene::SetPivot); does nothing without a rectangle.
    static void SetPivot(engine::RectTransform* rect, engine::Vec2 pivot);

    /// The current alpha of the fading modes.
    float alphaColor() const { return alphaColor_; }

    static void describe(engine::TypeBuilder<ObjectAnimations>& type);

  private:
    void swing();
    void spinAway();
    void turnBy(float degrees);
    /// Adds delta to all three components of the local scale.
    void resize(float delta);
    /// Grows by step, or sets the scale to 1 when the step would reach it.
    void growTowardsOne(float step);
    void showSpriteAlpha();
    /// Logs a missing component once per component.
    void reportMissing(const char* what);

    float alphaColor_ = 0;
    bool reportedMissing_ = false;
};
