// 2D physics: trigger contacts between colliders and point and ray queries.
//
// The Physics2D system (Phase::Physics, once per frame before the frame steps) places one physics
// body per collider at its object's world placement, steps the simulation and compares the touching
// collider pairs with the previous step's: contacts that began, continue and ended are then sent to
// the contact handlers (onTriggerEnter2D / Stay2D / Exit2D) of the enabled components of each
// collider's own object and, when different, of its body's object; each handler receives the other
// collider. Within one step every exit goes out first, then every begin, then every continue, so state
// set from the handlers ends up true while any contact remains. A collider that is disabled,
// deactivated or destroyed ends its contacts at once (the exits go to the survivors).
//
// Queries work on the colliders' current placement (not the last physics step), with or without the
// system.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/World.h"

#include <memory>
#include <vector>

namespace engine
{

class Collider2D;

/// The physics system; add one to a world (World::addSystem) to get contacts.
class Physics2D : public System
{
  public:
    Physics2D();
    ~Physics2D() override;
    Phase phase() const override { return Phase::Physics; }
    void run(World& world) override;

    /// Longest time step simulated in one frame, seconds.
    static constexpr float kMaxStep = 1.0f / 15.0f;

    /// Ends the contacts of a collider that stops taking part (Collider2D calls this when disabled).
    void endContacts(Collider2D& collider);
    /// Number of touching collider pairs after the last step (tests, dumps).
    int contactCount() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

/// Every enabled collider on an active object, not asleep, that contains the point, highest sortingOrder
/// first, ties in scene order.
std::vector<Collider2D*> overlapPointAll(World& world, Vec2 point);
/// Every enabled collider on an active object, not asleep, touched by the segment from origin along direction
/// for `distance` world units, nearest first (ties in scene order). A zero direction is the point query.
std::vector<Collider2D*> raycastAll(World& world, Vec2 origin, Vec2 direction, float distance);

} // namespace engine
