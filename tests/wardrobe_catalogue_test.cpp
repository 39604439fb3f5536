// Item lists, the boxes' set-up and their item panels.
#include "wardrobe_fixture.h"

#include "Scripts/LongPressEventTrigger.h"
#include "Scripts/ItemList.h"
#include "engine/ui/Button.h"

#include <gmock/gmock.h>

using namespace wardrobe_test;

namespace
{

std::string items(const std::string& body)
{
    return "<Items>" + body + "</Items>";
}

// The id goes in as plain text, so a case can pass " 1 ", "one" or "1.5". Nothing is escaped
// either: a name such as "x&amp;y" reaches the parser exactly as the case spells it.
std::string item(const std::string& id, const std::string& name, const std::string& group = "ust")
{
    return "<Item><id>" + id + "</id><name>" + name + "</name><type>t</type><group>" + group +
           "</group></Item>";
}

// One text for parseItemList and the outcome it must have. The names are compared only when ok is
// true, so refused cases leave them empty.
struct ParseCase
{
    const char* what;
    std::string text;
    bool ok;
    std::vector<std::string> names;
};

} // namespace

TEST(WardrobeItemList, ParsesItemsInDocumentOrderOrRefusesTheList)
{
    // No WardrobeScene is built in this test to switch the echo off, so the test does it itself
    // and switches it back on at the end.
    engine::log::setEcho(false);
    std::string ninetyNine;
    // Ids 1 to 99 in order, built once to test both sides of the size limit: these 99 items pass,
    // and the same text with item 100 appended is refused.
    for (int i = 1; i <= 99; ++i)
        ninetyNine += item(std::to_string(i), "n");
    // Accepted lists number their items 1, 2, 3 and so on in document order. That is why id 0 and
    // the pair 2, 1 are refused although each of those ids is a valid integer.
    const ParseCase cases[] = {
        {"plain", items(item("1", "a") + item("2", "b")), true, {"a", "b"}},
        {"no items", "<Root><Other/></Root>", true, {}},
        {"nested deeper", items("<Group>" + item("1", "a") + "</Group>" + item("2", "b")), true, {"a", "b"}},
        {"spaces and sign around the id", items(item(" 1 ", "a") + item("\n+2\t", "b")), true, {"a", "b"}},
        {"name kept as written",
         items(item("1", " a b ") + item("2", "x&amp;y")),
         true,
         {" a b ", "x&amp;y"}},
        {"id attribute ignored",
         "<Items><Item id=\"9\"><id>1</id><name>a</name><type>t</type><group>ust</group></Item></Items>",
         true,
         {"a"}},
        {"first child of a name counts, extra children ignored",
         "<Items><Item><id>1</id><id>5</id><name>a</name><name>b</name><type>t</type><group>ust</group><x/></"
         "Item>"
         "</Items>",
         true,
         {"a"}},
        {"99 items", items(ninetyNine), true, std::vector<std::string>(99, "n")},
        {"100 items", items(ninetyNine + item("100", "n")), false, {}},
        {"no id child",
         "<Items><Item id=\"1\"><name>a</name><type>t</type><group>ust</group></Item></Items>",
         false,
         {}},
        {"no group child", "<Items><Item><id>1</id><name>a</name><type>t</type></Item></Items>", false, {}},
        {"id not an integer", items(item("one", "a")), false, {}},
        {"id with a fraction", items(item("1.5", "a")), false, {}},
        {"ids swapped", items(item("2", "a") + item("1", "b")), false, {}},
        {"id 0", items(item("0", "a")), false, {}},
        {"malformed", "<Items><Item>", false, {}},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine::log::Capture log;
        auto list = parseItemList(c.text, "case");
        // An assertion that stops the test, because the code below dereferences the list when the
        // case expects one.
        ASSERT_EQ(list.has_value(), c.ok);
        if (!c.ok)
        {
            // A refusal must be reported exactly once, under the name given as the second argument
            // of parseItemList.
            EXPECT_EQ(log.count("item list 'case'"), 1);
            continue;
        }
        std::vector<std::string> names;
        for (const Item& i : *list)
        {
            names.push_back(i.getName());
            // The name has just been added, so the size is the item's position counted from 1: the
            // first item must have id 1, the second id 2.
            EXPECT_EQ(i.getId(), static_cast<int>(names.size()));
        }
        EXPECT_EQ(names, c.names);
    }
    engine::log::setEcho(true);
}

// Only the stored value 1 selects the "m_" lists. With nothing stored (-1 here), 0 or 2, both
// boxes get the "r_" lists.
TEST(WardrobeItemList, ThePlayerPreferenceChoosesTheLists)
{
    struct Case
    {
        int player;
        const char* leftFirst;
        const char* rightFirst;
    };
    for (const Case& c :
         {Case{-1, "r_", "r_"}, Case{0, "r_", "r_"}, Case{1, "m_", "m_"}, Case{2, "r_", "r_"}})
    {
        SCOPED_TRACE(c.player);
        WardrobeScene scene(SceneOptions::forPlayer(c.player));
        // The boxes of the character on screen read the lists; player 2 still shows the child.
        auto* leftBox =
            (c.player == 1 ? scene.find("ravlo_mom") : scene.find("ravlo"))->getComponent<BoxAnimLeft>();
        // Both boxes are components of the same character object, so the right one is reached
        // through the left one's object.
        auto* rightBox = leftBox->gameObject().getComponent<BoxAnimRight>();
        // The first element is read below, which an empty list would not have.
        ASSERT_FALSE(leftBox->itemList.empty());
        ASSERT_FALSE(rightBox->itemList.empty());
        // A search backwards from position 0 can match only at position 0, so the result 0 means
        // that the name starts with the prefix.
        EXPECT_EQ(leftBox->itemList[0].getName().rfind(c.leftFirst, 0), 0u);
        EXPECT_EQ(rightBox->itemList[0].getName().rfind(c.rightFirst, 0), 0u);
        EXPECT_EQ(leftBox->itemListParser().size(), leftBox->itemList.size());
    }
}

TEST(WardrobeSetUp, FillsBothPanelsWithNamedButtonsAndLogsTheItemNames)
{
    // The capture has to exist before the scene, because the item names are logged while the scene
    // sets itself up.
    engine::log::Capture log;
    WardrobeScene scene;
    ASSERT_TRUE(scene.left->ready());
    ASSERT_TRUE(scene.right->ready());
    for (bool leftBox : {true, false})
    {
        SCOPED_TRACE(leftBox ? "left" : "right");
        const auto& list = leftBox ? scene.left->itemList : scene.right->itemList;
        GameObject* content = leftBox ? scene.left->contentPanel.get() : scene.right->contentPanel.get();
        ASSERT_EQ(content->childCount(), static_cast<int>(list.size()));
        for (const Item& i : list)
        {
            // Ids count from 1 and children from 0, so item 3 must be child 2. This holds only if
            // the buttons were added in list order.
            GameObject* b = content->child(i.getId() - 1);
            // The underscore keeps the boxes apart in lookups by name: item 3 is "Button_3" on the
            // left and "Button3" on the right.
            EXPECT_EQ(b->name(), (leftBox ? "Button_" : "Button") + std::to_string(i.getId()));
            EXPECT_EQ(b, scene.button(leftBox, i.getId()));
            auto* sample = b->getComponent<SampleButton>();
            EXPECT_EQ(sample->id, i.getId());
            EXPECT_EQ(sample->group, i.getGroup());
            EXPECT_EQ(sample->icon.get(), scene.icon(leftBox, i.getId()));
            EXPECT_EQ(sample->icon->spriteName(), i.getName());
            EXPECT_EQ(sample->button.get(), b->getComponent<engine::Button>());
            EXPECT_NE(b->getComponent<LongPressEventTrigger>(), nullptr);
            EXPECT_FLOAT_EQ(b->getComponent<LongPressEventTrigger>()->durationThreshold, 0.25f);
            EXPECT_EQ(b->transform().localScale(), (Vec3{1, 1, 1}));
            EXPECT_TRUE(scene.inPanel(leftBox, i.getId()));
        }
    }
    // Names in list order, left box first (it comes first on the character).
    std::vector<std::string> expected;
    for (const Item& i : scene.left->itemList)
        expected.push_back(i.getName());
    for (const Item& i : scene.right->itemList)
        expected.push_back(i.getName());
    // Other lines may be logged during set-up, so only non-error lines that start with "r_", the
    // prefix of this character's item names, are compared.
    std::vector<std::string> logged;
    for (const auto& line : log.lines())
        if (!line.error && (line.text.rfind("r_", 0) == 0))
            logged.push_back(line.text);
    EXPECT_EQ(logged, expected);
    EXPECT_TRUE(scene.character->persistent());
    EXPECT_EQ(scene.right->lastScore, 0);
    // In order and uiObjectAnim, -1 stands for nothing in progress; 0 would not do for order,
    // which takes over a sorting order.
    EXPECT_EQ(scene.left->order, -1);
    EXPECT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{-1, -1}));
    EXPECT_FALSE(scene.left->boxState);
}

TEST(WardrobeSetUp, ClickAndLongPressCallbacksCarryTheId)
{
    WardrobeScene scene;
    // Item 12 of the left list is a long garment; its click puts it on at once.
    scene.button(true, 12)->getComponent<engine::Button>()->click();
    EXPECT_TRUE(scene.wears("uzun", scene.left->itemList[11].getName()));
    // A click wears the item without a drag, so no item is held afterwards.
    EXPECT_EQ(scene.left->pullObject, 0);
    // A long press on right item 3 asks for a drag of it (id x 100).
    scene.button(false, 3)->getComponent<LongPressEventTrigger>()->onLongPress.invoke();
    // The request is 300, but pullObject holds the plain id, 3.
    EXPECT_EQ(scene.right->pullObject, 3);
}

TEST(WardrobeSetUp, CameraStatusFollowsWhetherTheCheckerIsInView)
{
    WardrobeScene narrow;
    EXPECT_FALSE(narrow.left->cameraStatus);
    EXPECT_FALSE(narrow.right->cameraStatus);
    // At 2400 x 1000 the view is 2.4 times as wide as high, against about 1.78 for the default
    // 1280 x 720, so more of the room's sides is in view.
    WardrobeScene wide(SceneOptions::onScreen(2400, 1000));
    EXPECT_TRUE(wide.left->cameraStatus);
    EXPECT_TRUE(wide.right->cameraStatus);
}

TEST(WardrobeSetUp, AnEmptyListGivesAnEmptyPanelThatStillOpens)
{
    WardrobeScene scene(SceneOptions::withList("ravloLeft", "<Items/>"));
    // A list without items counts as a successful set-up, unlike a refused list, so the box is
    // ready and openBox still toggles it.
    ASSERT_TRUE(scene.left->ready());
    EXPECT_EQ(scene.left->contentPanel->childCount(), 0);
    scene.left->openBox();
    EXPECT_TRUE(scene.left->boxState);
    scene.step(60);
    scene.left->openBox();
    EXPECT_FALSE(scene.left->boxState);
}

TEST(WardrobeSetUp, AFailedSetUpLeavesThatBoxInertAndTheOtherWorking)
{
    struct Case
    {
        const char* what;
        std::string list;
        int buttonsLeft;
    };
    // The buttons are made in list order and set-up stops at the first failure. With the icon of
    // item 2 missing, button 1 is already in the panel and item 3 never gets one, hence 1. A
    // refused list fails before the first button, hence 0.
    const Case cases[] = {
        {"malformed XML", "<Items><Item>", 0},
        {"swapped ids", items(item("2", "r_top_dots") + item("1", "r_top_stripes")), 0},
        {"missing icon", items(item("1", "r_top_dots") + item("2", "no_such_icon") + item("3", "r_top_star")),
         1},
        {"a name that leaves the data folder", items(item("1", "../sprites/r_top_dots")), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        engine::log::Capture log;
        WardrobeScene scene(SceneOptions::withList("ravloLeft", c.list));
        EXPECT_FALSE(scene.left->ready());
        EXPECT_TRUE(log.contains("stays closed"));
        EXPECT_EQ(scene.left->contentPanel->childCount(), c.buttonsLeft);
        // Each way into the box is tried: opening it, wearing item 1 at once, asking for a drag of
        // item 1 (1 x 100), and a held item written straight into pullObject. None may open the
        // box or create a dragged object.
        scene.left->openBox();
        scene.left->wearClothes(1);
        scene.left->wearClothes(100);
        scene.left->pullObject = 1;
        scene.step(3);
        EXPECT_FALSE(scene.left->boxState);
        EXPECT_EQ(scene.find("Object_1"), nullptr);
        // Withdraws the forced claim on an item before the right box is tried.
        scene.left->pullObject = 0;
        // The right box is unaffected.
        ASSERT_TRUE(scene.right->ready());
        scene.right->wearClothes(1);
        EXPECT_TRUE(scene.wears(scene.right->itemList[0].getGroup(), scene.right->itemList[0].getName()));
    }
}
