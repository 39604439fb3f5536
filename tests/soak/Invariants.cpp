// The checks read the scene the way a player sees it: an item is worn when its body area's renderer is
// on and shows the item's worn sprite, and it is in its panel when its item button is there with the
// icon switched on. Panels and areas are found below the box's content panel and the character object,
// not by name, so the checks also hold in the photo room, where the main room's interface is hidden.
#include "Invariants.h"

#include "Scripts/BoxAnimLeft.h"
#include "Scripts/BoxAnimRight.h"
#include "Scripts/OpenScene.h"
#include "Scripts/SampleButton.h"
#include "Scripts/TalkScript.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/UiImage.h"
#include "engine/core/World.h"

#include <cctype>
#include <cstdio>
#include <set>

namespace soak
{

namespace
{

// Limits only the stored texts; the failure counts go on past it.
constexpr size_t kMessagesKept = 20;
// The largest distance at which the hand still counts as parked, so float rounding is not
// reported.
constexpr float kParked = 0.001f;

// Searches depth first, each child before its own children, and returns the first match. The
// root's own name is not compared; null means no such object.
engine::GameObject* descendant(engine::GameObject& root, const std::string& name)
{
    for (int i = 0; i < root.childCount(); ++i)
    {
        engine::GameObject* kid = root.child(i);
        if (kid->name() == name)
            return kid;
        if (engine::GameObject* found = descendant(*kid, name))
            return found;
    }
    return nullptr;
}

// Null when the area is missing or has no renderer; callers treat both as an area that shows
// nothing.
engine::SpriteRenderer* areaRenderer(engine::GameObject& character, const std::string& group)
{
    engine::GameObject* area = descendant(character, group);
    return area ? area->getComponent<engine::SpriteRenderer>() : nullptr;
}

/// The item's button is in its panel with its icon on.
template <class Box> bool inPanel(const Box& box, int id)
{
    if (!box.contentPanel)
        return false;
    // Items are matched by SampleButton id, and the first match decides. The switches looked at
    // are the objects' own, so a panel hidden by a parent still counts as holding its items.
    for (int i = 0; i < box.contentPanel->childCount(); ++i)
    {
        engine::GameObject* button = box.contentPanel->child(i);
        auto* sample = button->getComponent<SampleButton>();
        if (!sample || sample->id != id)
            continue;
        engine::GameObject* holder = button->child(0);
        auto* icon = holder ? holder->getComponent<engine::UiImage>() : nullptr;
        return button->activeSelf() && holder->activeSelf() && icon && icon->enabled();
    }
    return false;
}

std::string side(const WardrobeBox& box)
{
    return box.side().left ? "left box" : "right box";
}

/// "Object_12" -> the left box's item 12, "Object12" -> the right box's; false for other names.
bool isDragObjectName(const std::string& name)
{
    const std::string prefix = "Object";
    if (name.rfind(prefix, 0) != 0)
        return false;
    // Skips one underscore: the digits of "Object_12" start at 7, those of "Object12" at 6.
    // "Object" and "Object_" have nothing left and are refused below.
    size_t digits = prefix.size() + (name.size() > prefix.size() && name[prefix.size()] == '_' ? 1 : 0);
    if (digits == name.size())
        return false;
    // Anything but digits to the end refuses the name, so "Object12b" is no drag object. The cast
    // is needed because isdigit is undefined for negative char values.
    for (size_t i = digits; i < name.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

} // namespace

// Counts the failure in total and by kind, and writes a text only while there is room.
void Invariants::fail(const engine::World& world, const std::string& kind, const std::string& detail)
{
    ++failures_;
    ++byKind_[kind];
    if (messages_.size() < kMessagesKept)
    {
        // snprintf cuts a very long scene name to fit; kind and detail are appended outside the
        // buffer and stay whole.
        char head[96];
        std::snprintf(head, sizeof head, "frame %lld (%.2f s, scene %s): ", world.frameCount(), world.time(),
                      world.sceneName().c_str());
        messages_.push_back(head + kind + ": " + detail);
    }
}

// Runs the scene-wide checks first, then those that need a character with both boxes, and last the
// quiet ones. Call it once after each frame: the drag and score parts compare with what the
// previous call stored.
void Invariants::check(engine::World& world, bool quiet)
{
    int changes = 0;
    // Keyed by the full name, so "Object_12" of the left box and "Object12" of the right box are
    // counted apart.
    std::map<std::string, int> dragObjects;
    world.visit(
        [&](engine::GameObject& object)
        {
            if (auto* flow = object.getComponent<OpenScene>(); flow && flow->isLoading)
                ++changes;
            if (isDragObjectName(object.name()))
                ++dragObjects[object.name()];
        });
    if (changes > 1)
        fail(world, "scene changes at once", std::to_string(changes) + " OpenScene components are loading");
    for (const auto& [name, count] : dragObjects)
        if (count > 1)
            fail(world, "two drag objects of one item", std::to_string(count) + " objects named " + name);

    // While a scene change is under way the old and new characters may exist together, so
    // duplicates are not reported then.
    const bool changing = changes > 0 || world.sceneLoadPending();
    engine::GameObject* character = nullptr;
    for (const char* name : {"ravlo", "ravlo_mom"})
    {
        const std::vector<engine::GameObject*> found = world.findAll(name);
        if (found.size() > 1 && !changing)
            fail(world, "character objects left behind",
                 std::to_string(found.size()) + " objects named " + name);
        for (engine::GameObject* object : found)
        {
            // The first active character whose left box has its content panel is the one examined;
            // "ravlo" is tried before "ravlo_mom".
            auto* box = object->getComponent<BoxAnimLeft>();
            if (!character && object->activeInHierarchy() && box && box->contentPanel)
                character = object;
        }
    }
    auto* left = character ? character->getComponent<BoxAnimLeft>() : nullptr;
    auto* right = character ? character->getComponent<BoxAnimRight>() : nullptr;
    if (!left || !right)
    {
        // Without both boxes no drag can be followed, so the next one seen counts as starting
        // afresh.
        draggingLastFrame_ = false;
        return;
    }

    // Only a rise within the same box counts: 7 to 10 adds 3. A different box or a lower score
    // just sets a new baseline, so a reset to 0 adds nothing.
    if (scoredBox_ == right && right->lastScore > lastScore_)
        dressingActions_ += right->lastScore - lastScore_;
    scoredBox_ = right;
    lastScore_ = right->lastScore;

    const bool dragging = left->pullObject != 0 || right->pullObject != 0;
    // The drag's first frame is passed over, which gives the hint one frame to return its hand.
    if (dragging && draggingLastFrame_)
    {
        engine::GameObject* mainBG = world.find("MainBG");
        auto* hint = mainBG ? mainBG->getComponent<TalkScript>() : nullptr;
        if (hint && hint->hand && (hint->hand->transform().position() - hint->startPos).length() > kParked)
            fail(world, "idle hint during a drag",
                 "the hand is away from its parking place while item " +
                     std::to_string(left->pullObject ? left->pullObject : right->pullObject) + " is moved");
    }
    draggingLastFrame_ = dragging;

    // The areas come from both boxes' area and item lists; the set makes each one checked once,
    // however many items share it.
    std::set<std::string> groups;
    for (const auto& entry : left->areaItemList)
        groups.insert(entry.group);
    for (const auto& entry : right->areaItemList)
        groups.insert(entry.group);
    for (const Item& item : left->itemList)
        groups.insert(item.getGroup());
    for (const Item& item : right->itemList)
        groups.insert(item.getGroup());
    for (const std::string& group : groups)
    {
        engine::SpriteRenderer* area = areaRenderer(*character, group);
        // An area that is missing, switched off or without a sprite shows no garment, so there is
        // nothing to compare.
        if (!area || !area->enabled() || !area->sprite)
            continue;
        const std::string shown = area->spriteName();
        bool belongs = false;
        // Items of both boxes are accepted. For an item named "hat", the area of its group must
        // show "hat_yer"; the same sprite on another group's area is foreign.
        for (const auto* list : {&left->itemList, &right->itemList})
            for (const Item& item : *list)
                belongs = belongs || (item.getGroup() == group && item.getName() + "_yer" == shown);
        if (!belongs)
            fail(world, "foreign sprite on a body area", "area '" + group + "' shows '" + shown + "'");
    }

    // In the middle of a touch or a scene change an item may rightly be neither worn nor in its
    // panel.
    if (!quiet || changing)
        return;
    // Counted so that a run can show that the quiet checks took place at all.
    ++quietChecks_;
    // A generic lambda, because the two boxes are different types with the same members.
    auto checkBox = [&](const auto& box)
    {
        // A box that is not ready yet is passed over for this frame.
        if (!box.ready())
            return;
        if (box.pullObject != 0)
            fail(world, "pullObject not back to 0",
                 side(box) + " still moves item " + std::to_string(box.pullObject) +
                     " a second after the last touch");
        for (const Item& item : box.itemList)
        {
            engine::SpriteRenderer* area = areaRenderer(*character, item.getGroup());
            // The area must show this very item; if another item of the group is worn there, this
            // one has to be back in its panel.
            const bool worn = area && area->enabled() && area->spriteName() == item.getName() + "_yer";
            if (!worn && !inPanel(box, item.getId()))
                fail(world, "garment lost",
                     side(box) + " item " + std::to_string(item.getId()) + " (" + item.getName() +
                         ") is neither worn on '" + item.getGroup() + "' nor back in its panel");
        }
    };
    checkBox(*left);
    checkBox(*right);
}

} // namespace soak
