// A device service the world holds for the game (sound, camera, clock, preferences, ...): the base
// class every service interface derives from, so the world can own them, keep them in the order they
// were installed and let them catch up at the start of each frame.
#pragma once

namespace engine
{

/// A facility the world owns and hands out by its interface type (World::service).
class Service
{
  public:
    virtual ~Service() = default;
    /// Called by the world at the start of every frame, after input, with the game time in seconds;
    /// services run in the order they were installed.
    virtual void beginFrame(double /*time*/) {}
};

} // namespace engine
