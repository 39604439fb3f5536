// What must hold after every frame of the game, however it is touched:
// - at most one scene change is under way (OpenScene components with isLoading set);
// - no item has two drag objects ("Object_" + id of the left box, "Object" + id of the right box);
// - the idle hint's hand stays parked while either box moves an item (from the drag's second frame on);
// - every body area that shows a worn sprite shows one of an item of that area's group;
// - outside a scene change, no second character object of one name is alive (a character object that
//   survived the load of the scene that brought a new one);
// and, once no finger has been down for a second (and no scene change is under way):
// - both boxes' pullObject are back to 0;
// - no garment is lost: each item is worn on its area or has its icon back in its panel.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace engine
{
class World;
}

namespace soak
{

/// Checks the invariants and keeps count of the failures.
class Invariants
{
  public:
    /// Checks the world after a frame; `quiet`: no finger has been down for at least a second.
    void check(engine::World& world, bool quiet);

    /// Failed checks so far (a condition that stays false counts once per frame).
    long failures() const { return failures_; }
    /// Failures by kind.
    const std::map<std::string, long>& failuresByKind() const { return byKind_; }
    /// The first messages, each naming the frame, the scene and what was found.
    const std::vector<std::string>& firstMessages() const { return messages_; }
    /// Frames on which the quiet checks (garments, pullObject) ran on a character's boxes.
    long quietChecks() const { return quietChecks_; }
    /// Dressing actions seen (rises of the right box's lastScore).
    long dressingActions() const { return dressingActions_; }

  private:
    void fail(const engine::World& world, const std::string& kind, const std::string& detail);

    long failures_ = 0;
    std::map<std::string, long> byKind_;
    std::vector<std::string> messages_;
    bool draggingLastFrame_ = false;
    long quietChecks_ = 0;
    long dressingActions_ = 0;
    const void* scoredBox_ = nullptr;
    int lastScore_ = 0;
};

} // namespace soak
