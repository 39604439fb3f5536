// The wearing rules (click wear, exclusion, base sprites, returning icons), the frame loop's slot fades,
// scrolling and area taps, the contact-name rule, and the guards against ids, areas and scans that the
// item lists do not back.
#include "wardrobe_fixture.h"

#include "engine/physics/Collider2D.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace wardrobe_test;

namespace
{

// The child's left list: 1-6 tops ("ust"), 7-11 bottoms ("alt"), 12-16 long garments ("uzun"), 17-20
// shoes ("ayakkabi"). Area entries of the left box: "ust", "alt", "uzun", "ayakkabi".
constexpr int kTop = 1, kTop2 = 2, kBottom = 7, kDress = 12, kShoe = 17, kShoe2 = 18;

/// Puts items on by click and lets their returning icons settle.
void wearByClick(WardrobeScene& scene, const std::vector<int>& ids)
{
    for (int id : ids)
    {
        scene.left->wearClothes(id);
        scene.step(3);
    }
}

int shownId(WardrobeScene& scene, const std::string& group)
{
    for (const Item& item : scene.left->itemList)
        if (item.getGroup() == group && scene.wears(group, item.getName()))
            return item.getId();
    return 0;
}

} // namespace

TEST(WardrobeWearingRules, ExclusionOfTopsBottomsAndLongGarments)
{
    struct Case
    {
        const char* what;
        std::vector<int> worn;
        int clicked;
        int ust, alt, uzun, shoes;
        bool ustBase, altBase;
        std::array<int, 2> slots;
    };
    const Case cases[] = {
        {"top over a long garment", {kDress}, kTop, kTop, 0, 0, 0, false, true, {kDress, -1}},
        {"bottom over a long garment", {kDress}, kBottom, 0, kBottom, 0, 0, true, false, {kDress, -1}},
        {"long garment over top and bottom",
         {kTop, kBottom},
         kDress,
         0,
         0,
         kDress,
         0,
         false,
         false,
         {kTop, kBottom}},
        {"long garment over a top only", {kTop}, kDress, 0, 0, kDress, 0, false, false, {kTop, -1}},
        {"second top", {kTop, kBottom}, kTop2, kTop2, kBottom, 0, 0, false, false, {kTop, -1}},
        {"top beside a bottom", {kBottom}, kTop, kTop, kBottom, 0, 0, false, false, {-1, -1}},
        {"second pair of shoes", {kTop, kShoe}, kShoe2, kTop, 0, 0, kShoe2, false, true, {kShoe, -1}},
        {"the worn top again", {kTop}, kTop, kTop, 0, 0, 0, false, true, {-1, -1}},
        {"top after a long garment replaced top and bottom",
         {kTop, kBottom, kDress},
         kTop2,
         kTop2,
         0,
         0,
         0,
         false,
         true,
         {kDress, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WardrobeScene scene;
        wearByClick(scene, c.worn);
        ASSERT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{-1, -1}));
        scene.left->wearClothes(c.clicked);
        EXPECT_EQ(shownId(scene, "ust"), c.ust);
        EXPECT_EQ(shownId(scene, "alt"), c.alt);
        EXPECT_EQ(shownId(scene, "uzun"), c.uzun);
        EXPECT_EQ(shownId(scene, "ayakkabi"), c.shoes);
        EXPECT_EQ(scene.base("ust")->enabled(), c.ustBase);
        EXPECT_EQ(scene.base("alt")->enabled(), c.altBase);
        EXPECT_EQ(scene.left->uiObjectAnim, c.slots);
        EXPECT_FALSE(scene.inPanel(true, c.clicked));
        for (int slot : c.slots)
            if (slot != -1)
            {
                EXPECT_TRUE(scene.inPanel(true, slot));
                EXPECT_EQ(scene.icon(true, slot)->color.a, 0);
            }
        // Whatever is on the body now has its icon out of the panel, and everything else is back.
        scene.step(3);
        for (const Item& item : scene.left->itemList)
            EXPECT_NE(scene.inPanel(true, item.getId()), scene.wears(item.getGroup(), item.getName()))
                << item.getId();
    }
}

TEST(WardrobeWearingRules, ALongGarmentSendsEntryZeroThroughSlotZeroWhicheverAreaItIs)
{
    WardrobeScene scene;
    std::swap(scene.left->areaItemList[0], scene.left->areaItemList[1]);
    wearByClick(scene, {kTop, kBottom});
    scene.left->wearClothes(kDress);
    EXPECT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{kBottom, kTop}));
}

TEST(WardrobeWearingRules, EveryClickWearCountsAndSoundsAndItsAreaRemembersTheItem)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    scene.left->wearClothes(kTop);
    scene.right->wearClothes(1);
    EXPECT_EQ(scene.right->lastScore, 3);
    EXPECT_EQ(scene.sounds(kPickUp), 3);
    EXPECT_EQ(scene.left->areaItemList[0].id, kTop);
    EXPECT_EQ(scene.left->pullObject, 0);
}

TEST(WardrobeWearingRules, ClicksAndLongPressesWaitWhileEitherBoxMovesAnItem)
{
    WardrobeScene scene;
    scene.right->pullObject = 3;
    scene.left->wearClothes(kTop);
    scene.left->wearClothes(kTop * 100);
    EXPECT_EQ(shownId(scene, "ust"), 0);
    EXPECT_EQ(scene.left->pullObject, 0);
    EXPECT_EQ(scene.right->lastScore, 0);
    EXPECT_FALSE(scene.scroll("Panel")->enabled());
    EXPECT_FALSE(scene.scroll("PanelOther")->enabled());
    // The area tap's call is taken whatever the other box does.
    scene.left->wearClothes(-100 * kTop);
    EXPECT_EQ(scene.left->pullObject, kTop);
}

TEST(WardrobeWearingRules, ALongPressStartsNothingForAnItemOutOfThePanel)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    scene.left->wearClothes(kTop * 100);
    EXPECT_EQ(scene.left->pullObject, 0);
    scene.left->wearClothes(kTop2 * 100);
    EXPECT_EQ(scene.left->pullObject, kTop2);
}

TEST(WardrobeWearingRules, BothBoxesIgnoreTouchesWhileTheCharacterIsHidden)
{
    // A long press on the right box's hidden panel once left its item in flight for the whole photo page,
    // then popped it out over her when she came back.
    WardrobeScene scene;
    scene.character->setActive(false);
    scene.left->wearClothes(kTop);
    scene.left->wearClothes(kTop * 100);
    scene.right->wearClothes(2 * 100);
    scene.right->wearClothes(3);
    scene.character->setActive(true);
    scene.step(2);
    EXPECT_EQ(shownId(scene, "ust"), 0);
    EXPECT_EQ(scene.left->pullObject, 0);
    EXPECT_EQ(scene.right->pullObject, 0);
    EXPECT_EQ(scene.find("Object2"), nullptr);
    EXPECT_TRUE(scene.inPanel(false, 2));
    EXPECT_TRUE(scene.inPanel(false, 3));
    EXPECT_EQ(scene.right->lastScore, 0);
}

TEST(WardrobeWearingRules, IdsThatNameNoItemAreIgnored)
{
    WardrobeScene scene;
    engine::log::Capture log;
    const int pastTheEnd = static_cast<int>(scene.left->itemList.size()) + 1;
    for (int type : {0, -5, 99, pastTheEnd * 100, -pastTheEnd * 100, 9900, -9900, -99})
    {
        SCOPED_TRACE(type);
        scene.left->wearClothes(type);
        scene.right->wearClothes(type);
        EXPECT_EQ(scene.left->pullObject, 0);
        EXPECT_EQ(scene.right->pullObject, 0);
    }
    scene.left->dragClothes(pastTheEnd);
    scene.left->dropClothes(0, "ust");
    scene.right->dragClothes(-3);
    EXPECT_EQ(scene.right->lastScore, 0);
    EXPECT_EQ(scene.find("Object_" + std::to_string(pastTheEnd)), nullptr);
}

TEST(WardrobeWearingRules, TheButtonScanStopsAtTheBoxsOwnItems)
{
    // The right box holds a dress and a top of its own; the scan counts the children of the left
    // panel's "Content" (a button per item of the left list) but reads only the right box's two items.
    std::string list =
        "<Items><Item><id>1</id><name>r_dress_flowers</name><type>d</type><group>uzun</group></Item>"
        "<Item><id>2</id><name>r_top_stripes</name><type>t</type><group>ust</group></Item></Items>";
    WardrobeScene scene(SceneOptions::withList("ravloRight", list));
    for (int i = 0; i < 5; ++i)
        scene.world.createObject("Extra", scene.find("Content"));
    scene.right->wearClothes(2);
    scene.step(3);
    scene.right->wearClothes(1);
    EXPECT_EQ(scene.right->uiObjectAnim, (std::array<int, 2>{2, -1}));
    EXPECT_TRUE(scene.wears("uzun", "r_dress_flowers"));
}

TEST(WardrobeWearingRules, AnItemWithoutAnAreaStaysInThePanel)
{
    std::string list =
        "<Items><Item><id>1</id><name>r_top_dots</name><type>t</type><group>wings</group></Item>"
        "<Item><id>2</id><name>r_top_star</name><type>t</type><group>cape</group></Item></Items>";
    WardrobeScene scene(SceneOptions::withList("ravloRight", list));
    scene.right->areaItemList.push_back({0, "cape", {0, 0, 0}});
    engine::log::Capture log;
    scene.right->wearClothes(1);
    scene.right->wearClothes(2);
    EXPECT_TRUE(log.contains("item 1 'r_top_dots' of group 'wings' has no area entry"));
    EXPECT_TRUE(log.contains("item 2 'r_top_star' of group 'cape' has no body area"));
    EXPECT_TRUE(scene.inPanel(false, 1));
    EXPECT_TRUE(scene.inPanel(false, 2));
    EXPECT_EQ(scene.right->lastScore, 0);
    // Dragged onto her and let go, it fades back into the panel as if let go away from her.
    scene.step(2);
    scene.right->wearClothes(100);
    Vec2 body = scene.screenOf({0, -0.5f, 0});
    scene.down(body);
    scene.step(3);
    scene.up(body);
    int frames = 0;
    while (scene.right->pullObject != 0 && frames < 60)
    {
        scene.step();
        ++frames;
    }
    EXPECT_EQ(frames, 21);
    EXPECT_EQ(log.count("item 1 'r_top_dots' of group 'wings' has no area entry"), 2);
    scene.step(2);
    EXPECT_TRUE(scene.inPanel(false, 1));
    EXPECT_EQ(scene.icon(false, 1)->color.a, 1);
    EXPECT_EQ(scene.right->lastScore, 0);
}

TEST(WardrobeWearingRules, WhileThePhotoPageHidesHerATapLeavesTheItemInThePanelQuietly)
{
    WardrobeScene scene;
    scene.character->setActive(false);
    engine::log::Capture log;
    scene.left->wearClothes(kTop);
    scene.step(2);
    EXPECT_TRUE(scene.inPanel(true, kTop));
    EXPECT_EQ(log.count("wardrobe"), 0);
}

TEST(WardrobeFrameLoop, SlotFadesBringIconsBackAndThenEmptyTheSlots)
{
    WardrobeScene scene;
    wearByClick(scene, {kTop, kBottom});
    scene.left->wearClothes(kDress);
    ASSERT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{kTop, kBottom}));
    scene.step();
    // Both slots were handled in that frame and the icon restore made both opaque.
    EXPECT_EQ(scene.icon(true, kTop)->color.a, 1);
    EXPECT_EQ(scene.icon(true, kBottom)->color.a, 1);
    EXPECT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{kTop, kBottom}));
    scene.step();
    EXPECT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{-1, -1}));
}

TEST(WardrobeFrameLoop, AnIconBelowFullAlphaGainsOneStepPerFrameWhenNothingElseRestoresIt)
{
    WardrobeScene scene;
    scene.left->uiObjectAnim = {-1, kTop};
    UiImage* icon = scene.icon(true, kTop);
    icon->color.a = 0.5f;
    icon->gameObject().setActive(false); // the restore skips icons on inactive objects
    scene.step();
    EXPECT_FLOAT_EQ(icon->color.a, 0.55f);
    EXPECT_EQ(scene.left->uiObjectAnim[1], kTop);
}

TEST(WardrobeFrameLoop, WhileASlotIsTakenNoAreaTapIsRecognised)
{
    WardrobeScene scene;
    wearByClick(scene, {kTop});
    scene.left->uiObjectAnim = {-1, kTop2};
    scene.icon(true, kTop2)->color.a = 1;
    scene.down(scene.screenOf({0, -0.74f, 0}));
    scene.step();
    EXPECT_EQ(scene.left->objectStatus, 0);
    EXPECT_EQ(scene.left->pullObject, 0);
    EXPECT_EQ(scene.left->uiObjectAnim[1], -1);
}

TEST(WardrobeFrameLoop, ScrollingComesBackOnceBothBoxesAreIdle)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    EXPECT_FALSE(scene.scroll("PanelOther")->enabled());
    EXPECT_FALSE(scene.scroll("Panel")->enabled());
    scene.step(); // nothing returned: both boxes idle at once
    EXPECT_TRUE(scene.scroll("PanelOther")->enabled());
    EXPECT_TRUE(scene.scroll("Panel")->enabled());
    // With only the left box idle, its turn leaves the right panel's scrolling off.
    scene.left->wearClothes(kBottom);
    scene.right->uiObjectAnim = {1, -1};
    scene.step();
    EXPECT_TRUE(scene.scroll("PanelOther")->enabled());
    EXPECT_FALSE(scene.scroll("Panel")->enabled());
}

TEST(WardrobeFrameLoop, AreaTapsTakeOnlyAFingerThatComesDownOnAWornArea)
{
    WardrobeScene scene;
    wearByClick(scene, {kTop});
    Vec2 top = scene.screenOf({0, -0.74f, 0});
    // Slid onto the area: nothing.
    scene.down(scene.screenOf({5, 3, 0}));
    scene.step();
    scene.move(top);
    scene.step(2);
    scene.up(top);
    scene.step();
    EXPECT_EQ(scene.left->pullObject, 0);
    // Down on an area that shows nothing (the shoes): nothing.
    scene.tapWorld({0, -3.01f, 0});
    EXPECT_EQ(scene.left->pullObject, 0);
    // Down on the worn top: it is picked off.
    scene.down(top);
    scene.step();
    EXPECT_EQ(scene.left->pullObject, kTop);
    EXPECT_EQ(scene.left->objectStatus, 1);
    EXPECT_EQ(scene.left->clickArea, "ust");
}

TEST(WardrobeFrameLoop, AnAreaTapActsOnlyForAnEntryThatNamesAnItemOfThatArea)
{
    WardrobeScene scene;
    wearByClick(scene, {kTop});
    // The right box's top entry names nothing of its own, then an item of another group.
    for (int id : {0, 1})
    {
        SCOPED_TRACE(id);
        scene.right->areaItemList[0].id = id;
        scene.down(scene.screenOf({0, -0.74f, 0}));
        scene.step();
        EXPECT_EQ(scene.right->objectStatus, 0);
        EXPECT_EQ(scene.right->pullObject, 0);
        EXPECT_EQ(scene.left->pullObject, kTop);
        scene.up(scene.screenOf({0, -0.74f, 0}));
        scene.step(40);
        EXPECT_EQ(scene.left->pullObject, 0);
        ASSERT_TRUE(scene.wears("ust", scene.left->itemList[kTop - 1].getName()));
    }
}

TEST(WardrobeContacts, TheFirstSevenLettersOfTheOtherNameDecideWhichBoxHearsIt)
{
    struct Case
    {
        const char* name;
        bool left, right;
    };
    const Case cases[] = {
        {"Object_3", true, false}, {"Object3", false, true}, {"Object12", false, true},
        {"Object", false, false},  {"eyes", false, false},   {"Button12", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WardrobeScene scene;
        GameObject* other = scene.world.createObject(c.name);
        other->transform().setPosition({100, 100, 0});
        auto* collider = other->addComponent<engine::BoxCollider2D>();
        scene.left->onTriggerEnter2D(*collider);
        scene.right->onTriggerEnter2D(*collider);
        EXPECT_EQ(scene.left->sendElement, c.left);
        EXPECT_EQ(scene.right->sendElement, c.right);
        scene.left->sendElement = scene.right->sendElement = true;
        scene.left->onTriggerExit2D(*collider);
        scene.right->onTriggerExit2D(*collider);
        EXPECT_EQ(scene.left->sendElement, !c.left);
        EXPECT_EQ(scene.right->sendElement, !c.right);
    }
}

TEST(WardrobeContacts, TheCharactersOwnAreasNeverTouchHerTrigger)
{
    WardrobeScene scene;
    wearByClick(scene, {kTop, kShoe});
    scene.step(5);
    EXPECT_FALSE(scene.left->sendElement);
    EXPECT_FALSE(scene.right->sendElement);
}

TEST(WardrobeDrawingOrder, WhatLiesOnTopInLifeLiesOnTopOnScreen)
{
    // {below, above}: a bag's strap over a top or a dress, a pendant over the strap, her chin and front
    // hair over the pendant, glasses over hair and over a hat's brim, a hat over her hair.
    const std::pair<const char*, const char*> onTop[] = {
        {"ust", "canta"},   {"uzun", "canta"},   {"canta", "kolye"}, {"kolye", "head"},
        {"head", "gozluk"}, {"sapka", "gozluk"}, {"head", "sapka"},
    };
    for (int player : {0, 1})
    {
        SCOPED_TRACE(player);
        WardrobeScene scene(SceneOptions::forPlayer(player));
        auto order = [&](const char* name)
        { return scene.find(name)->getComponent<SpriteRenderer>()->sortingOrder; };
        for (const auto& [below, above] : onTop)
            EXPECT_LT(order(below), order(above)) << below << " under " << above;
        // Every body area of both boxes has an order of its own, under the dragged item's 15.
        std::set<std::string> groups;
        std::set<int> orders;
        for (WardrobeBox* box :
             {static_cast<WardrobeBox*>(scene.left), static_cast<WardrobeBox*>(scene.right)})
            for (const WardrobeBox::AreaItem& entry : box->areaItemList)
                if (groups.insert(entry.group).second)
                {
                    orders.insert(order(entry.group.c_str()));
                    EXPECT_LT(order(entry.group.c_str()), 15) << entry.group;
                }
        EXPECT_EQ(orders.size(), groups.size());
    }
}
