// The kept outfit: its stored text, what makes it whole, and the wardrobe putting it back when the
// game starts again on the same preference file, both on the wardrobe alone and on the whole game
// started twice.
#include "Scripts/Outfit.h"
#include "app/App.h"
#include "engine/platform/linux/UserFolders.h"
#include "scenario/ScenarioRunner.h"
#include "wardrobe_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using namespace wardrobe_test;

TEST(OutfitText, ReadsWhatItWritesAndRefusesTheRest)
{
    Outfit outfit;
    // The entries are given as ust, alt, sapka and written as alt, sapka, ust: the text follows
    // the order of the area names, so equal outfits give equal text.
    outfit.worn = {{"ust", "r_top_stripes"}, {"alt", "r_pants_jeans"}, {"sapka", "r_hat_beanie"}};
    std::string reason;
    EXPECT_EQ(writeOutfit(outfit), "1;alt=r_pants_jeans;sapka=r_hat_beanie;ust=r_top_stripes");
    EXPECT_EQ(readOutfit(writeOutfit(outfit), reason), outfit);
    // The version alone is a valid outfit with nothing worn, unlike a refused text, which gives no
    // outfit and fills in the reason.
    EXPECT_EQ(readOutfit("1", reason), Outfit{});

    struct Case
    {
        const char* text;
        const char* reason;
    };
    // The rows go from the version to the shape of an entry to the wearing rule. "1;ust=a;" fails
    // on the empty entry after the last semicolon, "1;ust=a;ust=b" on naming an area twice, and a
    // long garment clashes with a top or a bottom whichever comes first.
    for (const Case& c :
         {Case{"", "unknown version"}, Case{"2;ust=a", "unknown version"}, Case{"ust=a", "unknown version"},
          Case{"1;ust", "bad entry"}, Case{"1;ust=", "bad entry"}, Case{"1;=a", "bad entry"},
          Case{"1;ust=a;", "bad entry"}, Case{"1;ust=a;ust=b", "bad entry"}, Case{"1;ust=../x", "bad entry"},
          Case{"1;ust=a=b", "bad entry"}, Case{"1;uzun=d;ust=a", "long garment"},
          Case{"1;alt=p;uzun=d", "long garment"}})
    {
        SCOPED_TRACE(c.text);
        // All rows share one string; without this a reason left by the row before could satisfy
        // the search below.
        reason.clear();
        EXPECT_FALSE(readOutfit(c.text, reason));
        EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
}

TEST(WholeOutfit, TopAndBottomOrALongGarmentWithShoesAccessoriesAside)
{
    struct Case
    {
        std::map<std::string, std::string> worn;
        const char* whole;
    };
    // Empty text means not whole. Accessories neither complete an outfit nor appear in its text,
    // so the last two rows, which differ by a hat and a bag, give the same result.
    for (const Case& c : {
             Case{{}, ""},
             Case{{{"ust", "t"}, {"alt", "b"}}, ""},
             Case{{{"ust", "t"}, {"ayakkabi", "s"}}, ""},
             Case{{{"alt", "b"}, {"ayakkabi", "s"}, {"sapka", "h"}}, ""},
             Case{{{"ust", "t"}, {"alt", "b"}, {"ayakkabi", "s"}}, "alt=b;ayakkabi=s;ust=t"},
             Case{{{"uzun", "d"}, {"ayakkabi", "s"}}, "ayakkabi=s;uzun=d"},
             Case{{{"uzun", "d"}, {"ayakkabi", "s"}, {"sapka", "h"}, {"canta", "g"}}, "ayakkabi=s;uzun=d"},
         })
    {
        Outfit outfit;
        outfit.worn = c.worn;
        EXPECT_EQ(wholeOutfit(outfit), c.whole);
    }
}

// Scenes opened one after another on the same preference file stand for restarts of the game; the
// file carries the outfit from one to the next.
class KeptOutfit : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not fail the test.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    SceneOptions start(int player = 0)
    {
        SceneOptions options = SceneOptions::forPlayer(player);
        options.preferenceFile = folder_ / "preferences.json";
        return options;
    }
    // Opens a second store on the file, so the answer comes from what was written there and not
    // from the running scene's own store.
    std::string stored(const std::string& key) const
    {
        return engine::FilePreferenceStore(folder_ / "preferences.json").getString(key);
    }
    // The process id separates test programs that run side by side. Tests within one process share
    // the name, so the folder has to be removed after each, or the next would start with a kept
    // outfit.
    fs::path folder_ = fs::temp_directory_path() / ("ravlo-outfit-" + std::to_string(::getpid()));
};

TEST_F(KeptOutfit, EachCharacterWearsHerOwnOutfitAgainAfterARestart)
{
    {
        // The inner braces end this scene before the next one opens the same file, as quitting the
        // game would.
        WardrobeScene child(start(0));
        child.left->wearClothes(1);
        child.left->wearClothes(7);
        child.right->wearClothes(9);
        child.step(2);
    }
    {
        WardrobeScene mother(start(1));
        // The child's top is already in the file, yet the mother starts without one: each
        // character has a key of her own.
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
    // A restored item has to leave its panel as a worn one does: left 1 and right 9 are gone,
    // while left 2, which is not worn, is still there.
    EXPECT_FALSE(child.inPanel(true, 1));
    EXPECT_FALSE(child.inPanel(false, 9));
    EXPECT_TRUE(child.inPanel(true, 2));
    // The area's entry must hold the item's id as well; showing the right picture is not enough.
    EXPECT_EQ(child.left->areaItemList[0].id, 1);
    EXPECT_EQ(child.sounds(kPickUp), 0);

    // A dress over them is kept in their place.
    child.left->wearClothes(12);
    child.step(2);
    // The long garment replaces both top and bottom while the hat stays, and saving the child's
    // outfit leaves the mother's entry as her own scene wrote it.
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
    // In the first two rows the text is well formed, so just the unknown parts go and the top is
    // worn. In the last three the text itself is refused, so even the valid top stays off and the
    // stored entry ends up empty.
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
        // Opened before the scene is built, so that lines written while the outfit is being
        // restored are caught too.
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

/// Plays `script` on a fresh headless game whose user data folder is `home`; the failed lines.
std::string playGame(const fs::path& home, const std::string& script)
{
    ::setenv("XDG_DATA_HOME", home.c_str(), 1);
    engine::log::setEcho(false);
    engine::AppOptions options;
    options.headless = true;
    options.width = 320;
    options.height = 180;
    engine::App app(options);
    EXPECT_TRUE(app.ok());
    engine::ScenarioHost host;
    host.world = &app.world();
    host.outDir = home / "out";
    // Asked while XDG_DATA_HOME still points at `home`; it is unset again once the scenario has
    // run.
    host.userData = engine::userDataFolder();
    host.start = [&app] { EXPECT_TRUE(app.startFirstScene()); };
    // A step advances the game by a fixed slice of time, whatever the real clock says, so a wait
    // in a script takes the same number of frames on a slow machine.
    host.step = [&app] { app.frame(1.0f / engine::kScenarioFps); };
    // Stays empty when every line of the script held. Callers compare it with "", so a failing
    // line shows up in the test's own message.
    std::string failures;
    for (const std::string& failure :
         engine::runScenario(engine::parseScenario(script, "restart"), host).failures)
        failures += failure + "\n";
    ::unsetenv("XDG_DATA_HOME");
    engine::log::setEcho(true);
    return failures;
}

TEST_F(KeptOutfit, TheGameStartedTwiceOnOneDataFolderDressesEachCharacterAsSheWasLeft)
{
    const std::string toChild = R"(
wait until scene.name == CharacterChooser 5s
wait 2s
press Play
wait 1.2s
press Ch1
wait until scene.name == Main 6s
wait 2s
)";
    const std::string toMother = R"(
press BackButton
wait until scene.name == CharacterChooser 3s
wait 1.2s
press Ch2
wait until scene.name == Main 6s
wait 2s
)";
    // The first run dresses the child with left 1 and 7 and right 9, then the mother with left 13
    // and right 1. It expects nothing of the scene itself; the outfits are checked by the run that
    // follows.
    EXPECT_EQ(playGame(folder_, toChild + R"(
call ravlo.BoxAnimLeft.wearClothes 1
call ravlo.BoxAnimLeft.wearClothes 7
call ravlo.BoxAnimRight.wearClothes 9
wait 3f
)" + toMother + R"(
call ravlo_mom.BoxAnimLeft.wearClothes 13
call ravlo_mom.BoxAnimRight.wearClothes 1
wait 3f
)"),
              "");
    // This run puts nothing on, so what the characters wear comes from the data folder. The panel
    // buttons mirror it: for the child 1 and 9 are hidden and 13 is shown, for the mother 13 and
    // right 1 are hidden.
    EXPECT_EQ(playGame(folder_, toChild + R"(
expect ust.SpriteRenderer.sprite == r_top_stripes_yer
expect alt.SpriteRenderer.sprite == r_pants_jeans_yer
expect sapka.SpriteRenderer.sprite == r_hat_beanie_yer
expect uzun.SpriteRenderer.enabled == false
expect ust/0.SpriteRenderer.enabled == false
expect Button_1/0.Image.enabled == false
expect Button9/0.Image.enabled == false
expect Button_13/0.Image.enabled == true
expect sound pop count == 1
)" + toMother + R"(
expect uzun.SpriteRenderer.sprite == m_dress_dots_yer
expect kolye.SpriteRenderer.sprite == m_necklace_pearls_yer
expect ust.SpriteRenderer.enabled == false
expect sapka.SpriteRenderer.enabled == false
expect Button_13/0.Image.enabled == false
expect Button1/0.Image.enabled == false
)"),
              "");
}

} // namespace
