// The kept outfit: its stored text, and the wardrobe putting it back when the game starts again on the
// same preference file.
#include "Scripts/Outfit.h"
#include "wardrobe_fixture.h"

#include <gtest/gtest.h>

namespace
{

using namespace wardrobe_test;

TEST(OutfitText, ReadsWhatItWritesAndRefusesTheRest)
{
    Outfit outfit;
    outfit.worn = {{"ust", "r_top_stripes"}, {"alt", "r_pants_jeans"}, {"sapka", "r_hat_beanie"}};
    std::string reason;
    EXPECT_EQ(writeOutfit(outfit), "1;alt=r_pants_jeans;sapka=r_hat_beanie;ust=r_top_stripes");
    EXPECT_EQ(readOutfit(writeOutfit(outfit), reason), outfit);
    EXPECT_EQ(readOutfit("1", reason), Outfit{});

    struct Case
    {
        const char* text;
        const char* reason;
    };
    for (const Case& c :
         {Case{"", "unknown version"}, Case{"2;ust=a", "unknown version"}, Case{"ust=a", "unknown version"},
          Case{"1;ust", "bad entry"}, Case{"1;ust=", "bad entry"}, Case{"1;=a", "bad entry"},
          Case{"1;ust=a;", "bad entry"}, Case{"1;ust=a;ust=b", "bad entry"}, Case{"1;ust=../x", "bad entry"},
          Case{"1;ust=a=b", "bad entry"}, Case{"1;uzun=d;ust=a", "long garment"},
          Case{"1;alt=p;uzun=d", "long garment"}})
    {
        SCOPED_TRACE(c.text);
        reason.clear();
        EXPECT_FALSE(readOutfit(c.text, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

class KeptOutfit : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    SceneOptions start(int player = 0)
    {
        SceneOptions options = SceneOptions::forPlayer(player);
        options.preferenceFile = folder_ / "preferences.json";
        return options;
    }
    std::string stored(const std::string& key) const
    {
        return engine::FilePreferenceStore(folder_ / "preferences.json").getString(key);
    }
    fs::path folder_ = fs::temp_directory_path() / ("ravlo-outfit-" + std::to_string(::getpid()));
};

TEST_F(KeptOutfit, EachCharacterWearsHerOwnOutfitAgainAfterARestart)
{
    {
        WardrobeScene child(start(0));
        child.left->wearClothes(1);
        child.left->wearClothes(7);
        child.right->wearClothes(9);
        child.step(2);
    }
    {
        WardrobeScene mother(start(1));
        EXPECT_FALSE(mother.area("ust")->enabled());
        mother.left->wearClothes(13);
        mother.step(2);
    }
    WardrobeScene child(start(0));
    child.step(2);
    EXPECT_TRUE(child.wears("ust", "r_top_stripes"));
    EXPECT_TRUE(child.wears("alt", "r_pants_jeans"));
    EXPECT_TRUE(child.wears("sapka", "r_hat_beanie"));
    EXPECT_FALSE(child.base("ust")->enabled());
    EXPECT_FALSE(child.inPanel(true, 1));
    EXPECT_FALSE(child.inPanel(false, 9));
    EXPECT_TRUE(child.inPanel(true, 2));
    EXPECT_EQ(child.left->areaItemList[0].id, 1);
    EXPECT_EQ(child.sounds(kPickUp), 0);

    // A dress over them is kept in their place.
    child.left->wearClothes(12);
    child.step(2);
    EXPECT_EQ(stored("outfit_ravlo"), "1;sapka=r_hat_beanie;uzun=r_dress_flowers");
    EXPECT_EQ(stored("outfit_ravlo_mom"), "1;uzun=m_dress_dots");
}

TEST_F(KeptOutfit, WhatTheListNoLongerHoldsIsDroppedAndABrokenEntryWithIt)
{
    struct Case
    {
        const char* entry;
        const char* log;
        bool topWorn;
        const char* storedAfter;
    };
    for (const Case& c :
         {Case{"1;ust=r_top_stripes;alt=r_gone;sapka=r_hat_gone", "no longer in the list", true,
               "1;ust=r_top_stripes"},
          Case{"1;ust=r_top_stripes;wings=r_wings", "no longer there", true, "1;ust=r_top_stripes"},
          Case{"1;ust=r_top_stripes;uzun=r_dress_flowers", "is dropped", false, ""},
          Case{"7;ust=r_top_stripes", "is dropped", false, ""},
          Case{"1;ust=r_top_stripes;;", "is dropped", false, ""}})
    {
        SCOPED_TRACE(c.entry);
        engine::FilePreferenceStore(folder_ / "preferences.json").setString("outfit_ravlo", c.entry);
        engine::log::Capture log;
        WardrobeScene scene(start(0));
        scene.step(2);
        EXPECT_TRUE(log.contains(c.log));
        EXPECT_EQ(scene.wears("ust", "r_top_stripes"), c.topWorn);
        EXPECT_FALSE(scene.area("uzun")->enabled());
        EXPECT_FALSE(scene.area("alt")->enabled());
        EXPECT_EQ(stored("outfit_ravlo"), c.storedAfter);
    }
}

} // namespace
