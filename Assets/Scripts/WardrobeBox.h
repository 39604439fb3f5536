// A wardrobe box: its item panel, opening and closing, dragging items out and onto the body, and the
// wearing rules. BoxAnimLeft and BoxAnimRight are this class with their side set (the scene and the
// other components name them); everything in which the two boxes differ is the data of their BoxSide.
#pragma once

#include "Scripts/Item.h"
#include "Scripts/Outfit.h"
#include "Scripts/Sound.h"
#include "engine/animation/Animation.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Registry.h"
#include "engine/core/World.h"

#include <array>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class GameObject;
class SpriteRenderer;
class UiImage;
} // namespace engine

/// Everything in which the left and the right box differ.
struct BoxSide
{
    /// The left box (clothes); the right one holds the accessories.
    bool left;
    /// The box's item panel: child 1 its scroll view, child 2 its open button, child 3 its lid.
    const char* panel;
    /// Prefixes of the names of the box's item buttons and drag objects (prefix + item id).
    const char* buttonPrefix;
    const char* objectPrefix;
    /// Item list resource names for the child and for the mother.
    const char* childList;
    const char* motherList;
    /// The panel's holder: while its clip plays, opening a box first puts both holders at rest.
    const char* holder;
    /// The rest place and size of the panel's lid (child 3).
    engine::Vec2 lidPosition;
    engine::Vec3 lidScale;
    /// The box's open clip.
    const char* clip;
    /// The sound of opening and closing.
    Sound sound;
    /// Scrolling back on: whether the other panel's scroll view is enabled (true) or disabled (false).
    bool enableOtherScroll;
    /// Prefix of the camera move parameters of this box: +"Open", +"Close", +"Zero".
    const char* cameraMove;

    /// The side of the other box.
    const BoxSide& other() const;

    /// The two sides.
    static const BoxSide kLeft;
    static const BoxSide kRight;
};

/// One wardrobe box (a component; registered as BoxAnimLeft and BoxAnimRight).
class WardrobeBox : public engine::Component
{
  public:
    /// A body area of this box: the item last put on it, its group (the area object's name) and the
    /// world position where a dragged item settles. Scene data.
    struct AreaItem
    {
        int id = 0;
        std::string group;
        engine::Vec3 position;
        static void describe(engine::RecordBuilder<AreaItem>& record);
    };

    /// Set while openBox has just closed the other box.
    bool onceClick = false;
    /// True while an item is dragged out of the panel (read and cleared by the eyes).
    bool headPos = false;
    /// Sorting order claimed by dropClothes for the worn item it moves; -1 none.
    int order = -1;
    /// Item button template, cloned once per item (scene data).
    engine::Ref<engine::GameObject> sampleButton;
    /// The content object of the box's scrolling list (scene data).
    engine::Ref<engine::GameObject> contentPanel;
    /// The box is open.
    bool boxState = false;
    /// The clip player of the box's panel, with the side's open clip (scene data).
    engine::Ref<engine::Animation> anim;
    /// Group of the body area the finger came down on.
    std::string clickArea;
    /// Id of the item moved with the finger; 0 none.
    int pullObject = 0;
    /// dropClothes is moving a worn item with the finger.
    bool moving = false;
    /// A dragged item of this box touches the character.
    bool sendElement = false;
    /// 0: the moved item came from the panel; 1: from the body.
    int objectStatus = 0;
    /// Ids of items whose icons fade back into the panel; -1 empty.
    std::array<int, 2> uiObjectAnim{-1, -1};
    /// The box's items in list order (filled at set-up).
    std::vector<Item> itemList;
    /// "cameraChecker" is in view from the centre on this screen (tested at set-up and after the screen
    /// changed size, see followScreen): the camera stays put.
    bool cameraStatus = false;
    /// The body areas of this box; entries 0 and 1 "ust"/"alt", entry 2 "uzun" (scene data).
    std::vector<AreaItem> areaItemList;

    /// Set-up: loads the item list, fills the panel, sets the starting values, binds the open button
    /// and tests whether the camera needs to move.
    void start() override;
    /// Frame loop: tests the camera again after a resize, moves the held item, fades returning icons,
    /// switches scrolling back on, takes area taps, restores icon alpha.
    void update() override;
    /// Keeps the outfit of both boxes whenever it changes (left box), once the frame's updates and
    /// routines have moved every item they move.
    void lateUpdate() override;
    /// A box stopped while it moves an item (its character hidden, as by the photo page, or the scene
    /// left) lets the item go: one lifted out of the panel or off the body goes back to the panel at
    /// once and its drag object goes, so nothing is left floating over the page or off the screen.
    void onDisable() override;
    /// Contacts of the character's trigger with drag objects.
    void onTriggerEnter2D(engine::Collider2D& other) override;
    void onTriggerStay2D(engine::Collider2D& other) override;
    void onTriggerExit2D(engine::Collider2D& other) override;

    /// Reads the box's item list resource; an empty list (after an error line) when it cannot be read.
    std::vector<Item> itemListParser();
    /// Makes one item button per item under contentPanel; stops at an item whose icon is missing
    /// (returns false then).
    bool populateItems(const std::vector<Item>& items);
    /// Opens a closed box, closes an open one (the open button's click).
    void openBox();
    /// The single entry of dressing touches: id x 100 long press, id click, area id x -100 area tap.
    /// Ignored while the box's character is hidden.
    void wearClothes(int type);
    /// One frame of dragging item objectID out of the panel.
    void dragClothes(int objectID);
    /// One frame of moving worn item objectID off the body area named `area`.
    void dropClothes(int objectID, const std::string& area);

    /// Takes off what this box's areas show, except on the areas named in `keep`: each item's icon comes
    /// back into the panel with the return fade and the bare body shows again; no sound. True when
    /// anything was worn.
    bool undress(const std::set<std::string>& keep);
    /// The renderer of the body area that shows item `id` of this box, or null when it is not worn.
    engine::SpriteRenderer* wornArea(int id) const;
    /// The box is opening or closing (its open clip plays).
    bool isMoving() const;

    /// The set-up has run to its end; a box whose set-up failed stays inert.
    bool ready() const { return ready_; }
    /// Which box this is.
    const BoxSide& side() const { return *side_; }
    /// What the areas of both boxes wear now, gathered once a frame for all who ask (the kept outfit,
    /// the cheer); null while an area object is missing. Ask from lateUpdate, after the frame's updates
    /// and routines have put on and taken off what they do. Owned by the box; valid for this frame.
    const Outfit* wornOutfit();

  protected:
    /// `side` is one of BoxSide's two sides.
    explicit WardrobeBox(const BoxSide& side) : side_(&side) {}

    /// Registers the box fields in declaration order, the bindable operations and the read-only state.
    template <class Box> static void describeBox(engine::TypeBuilder<Box>& type)
    {
        type.field("onceClick", &Box::onceClick).field("headPos", &Box::headPos);
        if constexpr (requires { &Box::lastScore; })
            type.field("lastScore", &Box::lastScore);
        type.field("order", &Box::order)
            .field("sampleButton", &Box::sampleButton)
            .field("contentPanel", &Box::contentPanel)
            .field("boxState", &Box::boxState)
            .field("anim", &Box::anim)
            .field("clickArea", &Box::clickArea)
            .field("pullObject", &Box::pullObject)
            .field("moving", &Box::moving)
            .field("sendElement", &Box::sendElement)
            .field("objectStatus", &Box::objectStatus)
            .field("uiObjectAnim", &Box::uiObjectAnim)
            .property("itemList",
                      [](const Box& box)
                      {
                          engine::Value list = engine::Value::array();
                          for (const Item& item : box.itemList)
                              list.push_back(engine::Value::object({{"id", item.getId()},
                                                                    {"name", item.getName()},
                                                                    {"type", item.getType()},
                                                                    {"group", item.getGroup()}}));
                          return list;
                      })
            .field("cameraStatus", &Box::cameraStatus)
            .field("areaItemList", &Box::areaItemList)
            .property("ready", [](const Box& box) { return engine::Value(box.ready()); })
            .operation("openBox", &WardrobeBox::openBox)
            .operation("wearClothes", &WardrobeBox::wearClothes);
    }

  private:
    /// The drag object of the item being moved, this frame.
    struct Carried
    {
        engine::GameObject* object;
        /// It was made this frame.
        bool taken;
        /// It touches the character over a body area that can take it.
        bool over;
    };

    /// The other box on the same character object, or null.
    WardrobeBox* twin() const;
    /// The item list resource for the chosen character.
    const char* listResource() const;
    /// openBox; a call from the twin (closing it) does not call the twin back. False when the box
    /// refuses because a box is moving.
    bool openBoxFrom(bool calledByTwin);
    /// Whether the closed box picture (panel child 3) takes taps: only while the box is closed, so that
    /// the open panel's cells get them.
    void boxCatchesTaps(bool catches) const;
    /// Stops the side's holder clip and puts its panel's button and lid at rest.
    void restHolder(const BoxSide& side) const;
    void playOpenClip(engine::AnimationState* clip, bool opening);
    void setCamera(bool opening);
    /// Tests again whether the camera needs to move, for a screen that changed size. A screen that
    /// shows the whole room from the centre takes the camera back there at once, box open or not (aside,
    /// it would show beyond the room's picture); a narrower one lets it move again only once both boxes
    /// are closed and the camera is back at x 0 (before that the camera could stay aside).
    void followScreen();
    /// Whether "cameraChecker" would be in the main camera's view with the camera at x 0.
    bool checkerInViewFromCentre();
    /// Puts the camera at the centre now, with the move parameters of both boxes closed.
    void centreCamera();

    const Item* itemWithId(int id) const;
    std::string buttonName(int id) const;
    std::string objectName(int id) const;
    engine::UiImage* iconOfItem(int id) const;
    engine::UiImage* iconOfButton(engine::GameObject* button) const;
    engine::SpriteRenderer* areaRenderer(const std::string& group) const;
    engine::SpriteRenderer* baseRenderer(const std::string& group) const;
    /// Shows or hides the bare body under the area of `group` (both top and bottom for a long garment).
    void showBases(const std::string& group, bool shown) const;
    std::string entryGroup(size_t index) const;
    int entryIndex(const std::string& group) const;
    void setScrolling(const char* panel, bool enabled) const;
    void raiseScore();
    /// The answers to the child: a chime and a sparkle where `item` lands on her; the whoosh of an
    /// item thrown away (once per throw; an item let go near where it was lifted is only put back);
    /// the "not now" of the button of item `id`.
    void answerLanding(const Item& item) const;
    void answerThrow(const engine::GameObject& dragObject);
    void refuseButton(int id) const;

    void putOn(const Item& item, bool byClick);
    void buttonScan(const std::string& group, int slot, const std::string& otherwiseGroup, int otherwiseSlot);
    void returnToPanel(engine::GameObject* button, int slot, int id);
    void returnDisplaced(const Item& item);
    void fadeSlot(int slot);
    void areaTap();
    /// Of this box's areas that show an item and whose collider holds the world point, the one drawn on
    /// top (highest sorting order); null when there is none.
    const AreaItem* topmostWornArea(engine::Vec2 point) const;
    void restoreIcons();
    /// The icon restore looks at this item's icon until it is fully opaque.
    void watchIcon(int id);
    void contact(engine::Collider2D& other, bool touching);

    /// Puts back the character's kept outfit on both boxes, without sounds or glides.
    void wearKeptOutfit(WardrobeBox& other);
    /// The item of this box named `name` on the area `group`, or null.
    const Item* itemNamed(const std::string& name, const std::string& group) const;
    /// Puts `item` on at once: worn sprite, bare body hidden, icon out of the panel.
    void wearAtOnce(const Item& item);
    /// Adds what this box's areas wear to `outfit`; false while an area object is missing.
    bool collectWorn(Outfit& outfit) const;
    /// The left box puts the kept outfit back on its first frame.
    void putBackKeptOutfit();
    /// The left box keeps the outfit of both boxes whenever it changes.
    void keepOutfit();

    /// The drag and drop core: the drag object of `item` (made, with the pick-up sound, when missing),
    /// and whether it may settle on the body.
    Carried carry(const Item& item);
    engine::GameObject* createDragObject(const Item& item);
    void followFinger(engine::GameObject& dragObject);
    bool glide(engine::GameObject& dragObject, engine::Vec3 target);
    /// Glides the drag object toward the item's area; true once it has arrived there.
    bool arrive(const Item& item, engine::GameObject& dragObject);
    /// The arrived item goes on the body in place of its drag object.
    void settle(const Item& item, engine::GameObject& dragObject);
    /// One frame of a drag object let go away from the body: it fades, then its item goes back to the
    /// panel (returns true then).
    bool fadeBack(const Item& item, engine::GameObject& dragObject);
    void setEyes(bool follow);
    bool canPlace(const Item& item);
    void sendBack(const Item& item, engine::GameObject* dragObject);
    /// Ends the move of pullObject at once (see onDisable); no sound, no error line for objects a scene
    /// change took first.
    void abandonMove();

    const BoxSide* side_;
    bool ready_ = false;
    /// The screen size cameraStatus was last tested for.
    engine::Screen testedScreen_;
    /// The item whose missing area was last reported (one error line per move).
    int refusedItem_ = 0;
    /// The frame in which this box last took an area tap (the twin reads it).
    long long tapFrame_ = -1;
    /// The kept outfit has been put back (left box).
    bool outfitWorn_ = false;
    /// wornOutfit's gathering: the frame it was made in and whether every area was there (left box).
    Outfit worn_;
    long long wornFrame_ = -1;
    bool wornKnown_ = false;
    /// Items whose icon may stand below full opacity: all of them until the first frame has looked, then
    /// those this box faded back into the panel (the only way an icon's alpha drops). The frame loop's
    /// icon restore looks at these alone, so a full panel costs it nothing.
    std::vector<int> iconsBelowFull_;
    /// The item let go away from her has had its whoosh.
    bool thrown_ = false;
    /// World point where the finger lifted the item being moved.
    engine::Vec2 liftedAt_;
};
