// A short-lived picture that answers an action: it pops up, drifts, turns and fades out, then removes
// its own object. It is made from an already drawn sprite and only moved, turned, sized and faded; it is
// never drawn larger than the sprite's own size, so its picture is made once.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"

/// A sparkle or star of an answer (component on an object made by spawn).
class Sparkle : public engine::Component
{
  public:
    /// Drift in world units per second.
    engine::Vec3 velocity;
    /// Turn in degrees per second.
    float spin = 0;
    /// Seconds from its birth to its end.
    float lifetime = 0.6f;
    /// Its size at birth, as a share of its fullest size (reached at a quarter of its life).
    float startSize = 0.3f;
    /// Its fullest size, as a share of the sprite's own size (at most 1).
    float fullSize = 1;

    void start() override;
    void update() override;
    /// Share of its life gone, 0 to 1.
    float age() const;

    /// A new object `name` at the world point `where` showing `sprite` at sorting order `order`, with a
    /// Sparkle; the scene owns it and it removes itself. Null without a sprite.
    static Sparkle* spawn(engine::World& world, const char* name, const engine::SpriteRef& sprite,
                          engine::Vec3 where, int order);

    static void describe(engine::TypeBuilder<Sparkle>& type);

  private:
    double born_ = -1;
};
