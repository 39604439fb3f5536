// The character's idle life: she blinks every 2 to 6 s, breathes, and now and then glances around while
// no finger is down. The poses are clips and controller states in data/anim; this component only decides
// when, from the game's seeded random numbers, and tells the controllers. It keeps out of the way of the
// rest of her: blinks show lids over the pupils, breathing lifts her body and underclothes (never the
// head, the eyes or a worn garment, whose places the wardrobe relies on), and a glance ends the moment a
// finger comes down so the eyes-follow has the pupils to itself.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"

namespace engine
{
class Animation;
class Animator;
} // namespace engine

class EyesLook;

/// Component on a character root ("ravlo", "ravlo_mom"). Switched off in the photo room.
class IdleLife : public engine::Component
{
  public:
    /// What a glance looks at; `glance` holds one of these.
    enum Glance
    {
        Ahead = 0,
        Left = 1,
        Right = 2,
        UpLeft = 3,
        UpRight = 4,
    };

    /// The head's controller with the trigger "blink" (scene data).
    engine::Ref<engine::Animator> blinker;
    /// The pupils' controller with the bool "glancing" and the triggers "lookLeft", "lookRight",
    /// "lookUpLeft", "lookUpRight" (scene data).
    engine::Ref<engine::Animator> glancer;
    /// The eyes-follow on the pupils; a glance waits while it follows a drag (scene data).
    engine::Ref<EyesLook> eyes;
    /// The lids object the blink shows (scene data).
    engine::Ref<engine::GameObject> lids;
    /// The body layer the breathing clip lifts; its rise is `breath` (scene data).
    engine::Ref<engine::GameObject> body;
    /// Shortest and longest wait between two blinks, seconds.
    float blinkMin = 2;
    float blinkMax = 6;
    /// Shortest and longest time without a finger down before a glance, seconds.
    float glanceMin = 4;
    float glanceMax = 9;

    void start() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;

    /// Blinks so far.
    int blinks() const { return blinks_; }
    /// The glance being made (Ahead when none).
    Glance glance() const { return glance_; }
    /// True while the lids are shown.
    bool eyesShut() const;
    /// How far the breathing lifts the body above its rest, world units.
    float breath() const;

    static void describe(engine::TypeBuilder<IdleLife>& type);

  private:
    void blink();
    void startGlance();
    void endGlance();
    /// Seconds from lo to hi (millisecond steps); at least 0.5.
    float draw(float lo, float hi);

    /// Drawn from the world's seed as a stream of its own, so the game's other draws stay as they were.
    engine::Random random_;
    float untilBlink_ = 0;
    float untilGlance_ = 0;
    int blinks_ = 0;
    Glance glance_ = Ahead;
    /// The pupils' controller has left "Ahead" for the glance asked for.
    bool glanceUnderway_ = false;
    /// A finger was down (or a drag ran) in an earlier frame; the glance wait starts afresh.
    bool heldDown_ = false;
    bool started_ = false;
    engine::Vec3 eyesRest_;
    float bodyRest_ = 0;
};
