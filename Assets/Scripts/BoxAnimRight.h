// The right wardrobe box of a character: accessories (necklaces, glasses, hats, bags) in the panel
// "Panel". Sits on the character object next to its twin BoxAnimLeft; it also keeps the dressing counter.
#pragma once

#include "Scripts/WardrobeBox.h"
#include "engine/animation/Animation.h"
#include "engine/core/Ref.h"
#include "engine/reflect/Registry.h"

#include <array>
#include <string>
#include <vector>

class BoxAnimLeft;

/// The right box (component "BoxAnimRight").
class BoxAnimRight : public WardrobeBox<BoxAnimRight>
{
  public:
    using Twin = BoxAnimLeft;
    /// Per-box data of the shared logic.
    static const BoxSide kSide;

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
    /// Dressing actions of the whole character, both boxes (the idle hint reads it).
    int lastScore = 0;
    /// Sorting order claimed by dropClothes for the worn item it moves; -1 none.
    int order = -1;
    /// Item button template, cloned once per item (scene data).
    engine::Ref<engine::GameObject> sampleButton;
    /// The content object of the box's scrolling list (scene data).
    engine::Ref<engine::GameObject> contentPanel;
    /// The box is open.
    bool boxState = false;
    /// The clip player of the box's panel ("Panel"), with the clip "boxAnimRight" (scene data).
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
    /// "cameraChecker" was in view at set-up: the camera stays put.
    bool cameraStatus = false;
    /// The body areas of this box; entries 0 and 1 "ust"/"alt", entry 2 "uzun" (scene data).
    std::vector<AreaItem> areaItemList;

    static void describe(engine::TypeBuilder<BoxAnimRight>& type);
};
