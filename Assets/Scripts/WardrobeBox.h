// The logic shared by the two wardrobe boxes. BoxAnimLeft and BoxAnimRight each declare their own
// fields (the scene and the other components read them by name) and derive from WardrobeBox<Self>,
// which runs set-up, opening, the frame loop, contacts, dragging, dropping and the wearing rules on
// those fields. Everything in which the boxes differ is the data of their BoxSide.
#pragma once

#include "Scripts/Item.h"
#include "Scripts/Sound.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/reflect/Registry.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine
{
class GameObject;
class SpriteRenderer;
class UiImage;
} // namespace engine

/// One camera move parameter and the value a row sets it to.
using CameraSetting = std::pair<const char*, bool>;

/// The camera move parameters that opening or closing one box sets.
struct CameraMoves
{
    /// Open while the parameters show the other box open (the "Zero" row).
    std::vector<CameraSetting> openOverOther;
    /// Open otherwise.
    std::vector<CameraSetting> open;
    /// Close while both Zero parameters are set.
    std::vector<CameraSetting> closeFromZero;
    /// Close otherwise.
    std::vector<CameraSetting> close;
    /// The two parameters that, with own-Open false and other-Open true, mean "the other box is on view".
    const char* ownOpen;
    const char* otherOpen;
};

/// Everything in which the left and the right box differ.
struct BoxSide
{
    bool left;
    /// The box's own item panel and the other one.
    const char* panel;
    const char* otherPanel;
    /// Prefixes of the names of this box's item buttons and drag objects.
    const char* buttonPrefix;
    const char* objectPrefix;
    /// Item list resource names for the child and for the mother.
    const char* childList;
    const char* motherList;
    /// Holder whose playing clip triggers the holder reset.
    const char* holderTrigger;
    /// The box's open clip.
    const char* clip;
    /// The sound of opening and closing.
    Sound sound;
    /// Scrolling back on: whether the other panel's scroll view is enabled (true) or disabled (false).
    bool enableOtherScroll;
    CameraMoves camera;
};

/// Shared implementation of a wardrobe box; Box is BoxAnimLeft or BoxAnimRight.
template <class Box> class WardrobeBox : public engine::Component
{
  public:
    /// Set-up: loads the item list, fills the panel, sets the starting values, binds the open button
    /// and tests whether the camera needs to move.
    void start() override;
    /// Frame loop: moves the held item, fades returning icons, switches scrolling back on, takes area
    /// taps, restores icon alpha.
    void update() override;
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
    void wearClothes(int type);
    /// One frame of dragging item objectID out of the panel.
    void dragClothes(int objectID);
    /// One frame of moving worn item objectID off the body area named `area`.
    void dropClothes(int objectID, const std::string& area);

    /// The set-up has run to its end; a box whose set-up failed stays inert.
    bool ready() const { return ready_; }

  protected:
    /// Registers the box fields in declaration order, the bindable operations and the read-only state.
    static void describeBox(engine::TypeBuilder<Box>& type)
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
                          nlohmann::json list = nlohmann::json::array();
                          for (const Item& item : box.itemList)
                              list.push_back({{"id", item.getId()},
                                              {"name", item.getName()},
                                              {"type", item.getType()},
                                              {"group", item.getGroup()}});
                          return list;
                      })
            .field("cameraStatus", &Box::cameraStatus)
            .field("areaItemList", &Box::areaItemList)
            .property("ready", [](const Box& box) { return nlohmann::json(box.ready()); })
            .operation("openBox", &WardrobeBox::openBox)
            .operation("wearClothes", &WardrobeBox::wearClothes);
    }

  private:
    Box& self() { return static_cast<Box&>(*this); }
    const Box& self() const { return static_cast<const Box&>(*this); }
    /// The other box on the same character object, or null.
    auto* twin() const;
    /// The item list resource for the chosen character.
    const char* listResource() const;
    /// openBox; a call from the twin (closing it) does not call the twin back.
    void openBoxFrom(bool calledByTwin);
    void setCamera(bool opening);

    const Item* itemWithId(int id) const;
    std::string buttonName(int id) const;
    std::string objectName(int id) const;
    engine::UiImage* iconOfItem(int id) const;
    static engine::UiImage* iconOfButton(engine::GameObject* button);
    engine::SpriteRenderer* areaRenderer(const std::string& group) const;
    engine::SpriteRenderer* baseRenderer(const std::string& group) const;
    std::string entryGroup(size_t index) const;
    int entryIndex(const std::string& group) const;
    void setScrolling(const char* panel, bool enabled) const;
    void raiseScore();

    void putOn(const Item& item, bool byClick);
    void buttonScan(const std::string& group, int slot, const std::string& otherwiseGroup, int otherwiseSlot);
    void returnToPanel(engine::GameObject* button, int slot, int id);
    void returnDisplaced(const Item& item);
    void fadeSlot(int slot);
    void areaTap();
    void restoreIcons();
    void contact(engine::Collider2D& other, bool touching);

    engine::GameObject* createDragObject(const Item& item);
    void followFinger(engine::GameObject& dragObject);
    bool glide(engine::GameObject& dragObject, engine::Vec3 target);
    void setEyes(bool follow);
    bool canPlace(const Item& item);
    void sendBack(const Item& item, engine::GameObject* dragObject);

    template <class> friend class WardrobeBox;

    bool ready_ = false;
    /// The item whose missing area was last reported (one error line per move).
    int refusedItem_ = 0;
};
