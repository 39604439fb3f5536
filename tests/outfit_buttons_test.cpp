// The undress and surprise controls: what comes off and goes on, the icons of both panels, the sounds,
// the seeded surprise draw and the wearing rules after every surprise, and the refusal while the
// wardrobe is busy.
#include "Scripts/OutfitButtons.h"
#include "Scripts/Refusal.h"
#include "Scripts/SurpriseOutfit.h"
#include "wardrobe_fixture.h"

#include <set>
#include <string>
#include <vector>

using namespace wardrobe_test;

namespace
{

// The child's left list: 1 a top, 7 a bottom, 12 a long garment, 17 shoes; the right list: 1 a necklace.
constexpr int kTop = 1, kBottom = 7, kDress = 12, kShoe = 17;
const std::set<std::string> kGarments{"ust", "alt", "uzun"};

class OutfitControls : public ::testing::Test
{
  protected:
    WardrobeScene scene;
    OutfitButtons* buttons = nullptr;

    void SetUp() override
    {
        GameObject* hud = scene.world.createObject("OutfitButtons");
        buttons = hud->addComponent<OutfitButtons>();
        scene.step();
    }

    /// The item of `box` worn on `group`, or null.
    const Item* wornOn(WardrobeBox& box, const std::string& group)
    {
        for (const Item& item : box.itemList)
            if (item.getGroup() == group && scene.wears(group, item.getName()))
                return &item;
        return nullptr;
    }

    /// Everything the rules promise of a dressed or bare figure, in both boxes: one item per area at
    /// most, no long garment with a top or a bottom, the bare body shown exactly where nothing covers
    /// it, every worn item out of its panel and every other one in it, nothing in the finger.
    void expectConsistent(const std::string& when)
    {
        SCOPED_TRACE(when);
        const bool ust = wornOn(*scene.left, "ust"), alt = wornOn(*scene.left, "alt");
        const bool uzun = wornOn(*scene.left, "uzun");
        EXPECT_FALSE(uzun && (ust || alt));
        EXPECT_EQ(scene.base("ust")->enabled(), !ust && !uzun);
        EXPECT_EQ(scene.base("alt")->enabled(), !alt && !uzun);
        for (WardrobeBox* box :
             {static_cast<WardrobeBox*>(scene.left), static_cast<WardrobeBox*>(scene.right)})
        {
            EXPECT_EQ(box->pullObject, 0);
            for (const Item& item : box->itemList)
                EXPECT_NE(scene.inPanel(box == scene.left, item.getId()),
                          wornOn(*box, item.getGroup()) == &item)
                    << item.getName();
        }
    }

    /// The number of accessory areas of the right box that show an item.
    int accessoriesWorn()
    {
        int count = 0;
        for (const WardrobeBox::AreaItem& entry : scene.right->areaItemList)
            count += !kGarments.count(entry.group) && wornOn(*scene.right, entry.group);
        return count;
    }

    void finishSurprise()
    {
        for (int frame = 0; frame < 120 && buttons->dressing(); ++frame)
            scene.step();
        scene.step(2);
    }
};

TEST_F(OutfitControls, UndressSendsEveryWornItemOfBothBoxesBackWithOneSound)
{
    for (int id : {kTop, kBottom, kShoe})
        scene.left->wearClothes(id);
    scene.right->wearClothes(1);
    scene.step(3);
    const int pops = scene.sounds(kPickUp);

    buttons->undressAll();
    scene.step(2);
    for (const char* group : {"ust", "alt", "uzun", "ayakkabi", "kolye", "gozluk", "sapka", "canta"})
        EXPECT_FALSE(scene.area(group)->enabled()) << group;
    expectConsistent("after undress");
    EXPECT_EQ(scene.sounds("item_away"), 1);
    EXPECT_EQ(scene.sounds(kPickUp), pops);
    EXPECT_EQ(scene.world.service<engine::PreferenceStore>()->getString("outfit_ravlo"), "1");

    // A long garment comes off the same way; with nothing worn the control stays silent.
    scene.left->wearClothes(kDress);
    buttons->undressAll();
    buttons->undressAll();
    scene.step(2);
    expectConsistent("after a long garment");
    EXPECT_EQ(scene.sounds("item_away"), 2);
}

TEST_F(OutfitControls, BothControlsWaitWhileTheWardrobeIsBusy)
{
    scene.left->wearClothes(kTop);
    scene.step(2);
    scene.right->wearClothes(2 * 100); // a long press lifts a necklace
    ASSERT_NE(scene.right->pullObject, 0);
    EXPECT_TRUE(wardrobeBusy(scene.world));
    buttons->undressAll();
    buttons->surpriseMe();
    EXPECT_TRUE(scene.wears("ust", scene.left->itemList[kTop - 1].getName()));
    EXPECT_FALSE(buttons->dressing());
    EXPECT_EQ(scene.sounds("item_away"), 0);

    scene.right->pullObject = 0;
    scene.left->openBox();
    scene.step();
    EXPECT_TRUE(scene.left->isMoving());
    buttons->undressAll();
    EXPECT_TRUE(scene.wears("ust", scene.left->itemList[kTop - 1].getName()));

    // A surprise under way keeps the room's other controls waiting too.
    scene.step(120);
    ASSERT_FALSE(wardrobeBusy(scene.world));
    buttons->surpriseMe();
    EXPECT_TRUE(buttons->dressing());
    EXPECT_TRUE(wardrobeBusy(scene.world));
    finishSurprise();
    EXPECT_FALSE(wardrobeBusy(scene.world));
}

TEST_F(OutfitControls, ASurpriseGoesOnItemByItemThroughTheTapPathWithASparkleEach)
{
    scene.world.random().seed(3);
    scene.left->wearClothes(kTop);
    scene.right->wearClothes(1);
    scene.step(2);
    const int score = scene.right->lastScore;
    buttons->surpriseMe();
    scene.step();
    const int firstFrame = scene.right->lastScore - score;
    finishSurprise();
    const int items = scene.right->lastScore - score;
    EXPECT_EQ(firstFrame, 1);
    EXPECT_GE(items, 3); // garments and shoes at least
    EXPECT_EQ(scene.sounds(kPickUp) - 2, items);
    expectConsistent("after the surprise");
    EXPECT_FALSE(scene.world.findAll("Sparkle").empty());
    scene.step(60);
    EXPECT_TRUE(scene.world.findAll("Sparkle").empty()); // each shrinks away by itself
}

TEST_F(OutfitControls, ASurpriseWaitsForAnItemLiftedMeanwhileAndThenGoesOn)
{
    scene.world.random().seed(3);
    buttons->surpriseMe();
    const int score = scene.right->lastScore;
    const Vec2 aside = scene.screenOf({6, 0, 0});
    scene.right->wearClothes(2 * 100); // a finger lifts a necklace before the next item's turn
    scene.down(aside);
    scene.step(30);
    EXPECT_NE(scene.right->pullObject, 0);
    EXPECT_TRUE(buttons->dressing());
    EXPECT_EQ(scene.right->lastScore, score);

    scene.up(aside); // let go away from her: it fades back into the panel, then the surprise goes on
    finishSurprise();
    EXPECT_FALSE(buttons->dressing());
    EXPECT_GT(scene.right->lastScore, score);
    EXPECT_TRUE(wornOn(*scene.left, "ayakkabi"));
    expectConsistent("after the wait");
}

TEST_F(OutfitControls, AHundredSurprisesInARowKeepEveryWearingRule)
{
    scene.world.random().seed(11);
    std::set<std::string> outfits;
    for (int round = 0; round < 100; ++round)
    {
        buttons->surpriseMe();
        finishSurprise();
        const std::string when = "surprise " + std::to_string(round);
        ASSERT_FALSE(buttons->dressing()) << when;
        const bool separates = wornOn(*scene.left, "ust") && wornOn(*scene.left, "alt");
        EXPECT_NE(separates, wornOn(*scene.left, "uzun") != nullptr) << when;
        EXPECT_TRUE(wornOn(*scene.left, "ayakkabi")) << when;
        EXPECT_LE(accessoriesWorn(), 2) << when;
        expectConsistent(when);
        outfits.insert(scene.world.service<engine::PreferenceStore>()->getString("outfit_ravlo"));
    }
    EXPECT_GT(outfits.size(), 90u);
}

TEST(SurpriseDraw, TheSameSeedDrawsTheSameOutfitAndMissingPartsAreLeftOut)
{
    auto items = [](std::vector<std::string> groups)
    {
        std::vector<Item> list;
        for (const std::string& group : groups)
            list.emplace_back(static_cast<int>(list.size()) + 1, group + std::to_string(list.size()), "",
                              group);
        return list;
    };
    const std::vector<Item> clothes = items({"ust", "alt", "uzun", "ayakkabi", "ust", "uzun"});
    const std::vector<Item> accessories = items({"sapka", "kolye", "gozluk", "sapka"});
    engine::Random first, second;
    first.seed(5);
    second.seed(5);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(drawSurprise(clothes, accessories, first), drawSurprise(clothes, accessories, second));

    struct Case
    {
        const char* what;
        std::vector<Item> clothes, accessories;
        std::set<std::string> always;
    };
    const Case cases[] = {
        {"no long garments", items({"ust", "alt", "ayakkabi"}), {}, {"ust", "alt", "ayakkabi"}},
        {"only long garments", items({"uzun", "ust"}), items({"kolye"}), {"uzun"}},
        {"no shoes", items({"uzun"}), {}, {"uzun"}},
    };
    engine::Random random;
    random.seed(1);
    for (const Case& c : cases)
        for (int i = 0; i < 20; ++i)
        {
            std::set<std::string> groups;
            for (const SurpriseItem& item : drawSurprise(c.clothes, c.accessories, random))
                groups.insert(
                    (item.left ? c.clothes : c.accessories)[static_cast<size_t>(item.id - 1)].getGroup());
            std::set<std::string> garmentsAndShoes;
            for (const std::string& group : groups)
                if (group != "kolye")
                    garmentsAndShoes.insert(group);
            EXPECT_EQ(garmentsAndShoes, c.always) << c.what;
        }
}

} // namespace
