// Work a component hands to a thread of its own (pictures read for a page, ...) and whose results it
// takes in a later frame. The world lists such work (World::addBackgroundWork) so that a run that
// must be repeatable (headless) can wait for it between frames: its results are then taken in the
// frame after the one that asked, whatever the machine's load. A window never waits.
#pragma once

namespace engine
{

/// Something a thread works through for the game, which can be waited for.
class BackgroundWork
{
  public:
    virtual ~BackgroundWork() = default;
    /// Blocks until everything handed over so far is done (its results still wait to be taken).
    virtual void finish() = 0;
};

} // namespace engine
