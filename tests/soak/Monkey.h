// Seeded random play: what a child does to the screen with both hands, and what the device does
// meanwhile. Each frame the monkey may start a gesture (a tap, a long press, a drag, a dressing drag
// from an item button onto the character, two or three fingers at once, a burst of fast taps on one
// control), or act on the game and the device (a tap on a scene-changing control, a photo request as
// the camera control makes it, the back key, a permission answer, the camera coming and going), or rest.
// Targets are found in the scene as it is at that moment: the buttons (item buttons first), the character and
// her body areas, or anywhere on the screen. The same seed gives the same play.
#pragma once

#include "engine/core/Input.h"
#include "engine/core/Math.h"

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace engine
{
class World;
}

namespace soak
{

/// Drives one world with random input.
class Monkey
{
  public:
    Monkey(engine::World& world, std::uint64_t seed);

    /// Starts what this frame brings and pushes this frame's pointer events; call before each frame.
    void beforeFrame();

    /// Pointer events pushed and device or game actions taken so far.
    long events() const { return events_; }
    /// Game frame at which the last pointer event was pushed (-1 when none yet).
    long lastTouchFrame() const { return lastTouchFrame_; }
    /// Some finger is down.
    bool fingersDown() const { return !down_.empty(); }
    /// The last actions started, oldest first, each with its frame (for replaying a failure).
    const std::deque<std::string>& recentActions() const { return recent_; }

  private:
    /// One pointer event due `frame` frames from the gesture's start.
    struct Step
    {
        long frame;
        engine::PointerInput input;
    };

    void startSomething();
    void note(const std::string& action);
    void rest(int minFrames, int maxFrames);
    void tap(engine::Vec2 at, long delay);
    void press(engine::Vec2 at, int holdFrames, long delay);
    void drag(engine::Vec2 from, engine::Vec2 to, int holdFrames, int moveFrames, long delay);
    void dressingDrag();
    void manyFingers();
    void tapBurst();
    void sceneChange();
    void photoRequest();
    void permissionAnswer();
    void cameraChange();

    int newFinger();
    engine::Vec2 target();
    engine::Vec2 buttonPoint(bool itemButtonsOnly);
    engine::Vec2 characterPoint();
    engine::Vec2 anywhere();
    int chance(int n);
    float uniform(float lo, float hi);

    engine::World& world_;
    std::mt19937_64 random_;
    std::vector<Step> pending_;
    std::vector<int> down_;
    long frame_ = 0;
    long restUntil_ = 0;
    long events_ = 0;
    long lastTouchFrame_ = -1;
    int nextFinger_ = 1;
    std::deque<std::string> recent_;
};

} // namespace soak
