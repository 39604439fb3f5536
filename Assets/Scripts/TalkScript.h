// The idle hint: after a new dressing action and 20 idle seconds (no drag, no box opened) a hand glides
// from its parking place to a control, then goes back and the hint is spent until the next dressing
// action. Also closes the character's mouth (stopAnim). Sits on "MainBG"; times are scene time.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

/// The idle hint component on "MainBG".
class TalkScript : public engine::Component
{
  public:
    /// Where the hand is parked (world units).
    engine::Vec3 startPos;
    /// The hint hand.
    engine::Ref<engine::GameObject> hand;
    /// The control the hand glides to.
    engine::Ref<engine::GameObject> button;
    /// The earliest scene time the hint may start; 0 = disarmed.
    float timer = 0;
    /// Copied each frame: a box of the chosen character is open.
    bool boxState = false;
    /// Chosen character: 0 child, 1 mother.
    int ch = 0;
    /// lastScore when the last hint finished.
    int score = 0;
    /// Copied each frame: the chosen character's right box lastScore.
    int lastScore = 0;
    /// Copied each frame: the right and left boxes' pullObject.
    int pullObjectR = 0;
    int pullObjectL = 0;
    /// The child's and the mother's character objects.
    engine::Ref<engine::GameObject> ravlo;
    engine::Ref<engine::GameObject> mom;

    void start() override;
    void update() override;
    /// The routine that ends a hint: wait 0.5 s, park the hand, spend the hint, re-arm the timer.
    engine::Routine playHand();
    /// Postpones the hint: timer = now + 20 (the boxes call it when opening or closing).
    void stopTimer();
    /// Closes the chosen character's mouth (bool "mouthMom" or "mouth" false).
    void stopAnim();

    static void describe(engine::TypeBuilder<TalkScript>& type);

  private:
    /// Scene time in seconds.
    float now() const;
    bool reportedMissing_ = false;
};
