// Opening and closing the boxes: the twin rule, the holder reset, clips, sounds, the idle-hint
// postponement and the camera move parameters, replayed through the camera's real controller.
#include "wardrobe_fixture.h"

#include "Scripts/TalkScript.h"
#include "engine/ui/RectTransform.h"

#include <map>

using namespace wardrobe_test;

namespace
{

// Both parameters() and only() go through this list, so their maps hold the same six keys and can
// be compared whole.
const char* const kParameters[] = {"cameraMoveLOpen", "cameraMoveLClose", "cameraMoveLZero",
                                   "cameraMoveROpen", "cameraMoveRClose", "cameraMoveRZero"};

using Parameters = std::map<std::string, bool>;

Parameters parameters(WardrobeScene& scene)
{
    Parameters values;
    for (const char* name : kParameters)
        values[name] = scene.cameraController()->getBool(name);
    return values;
}

/// All six parameters, those listed true.
Parameters only(std::initializer_list<const char*> trueOnes)
{
    Parameters values;
    for (const char* name : kParameters)
        values[name] = false;
    // A name that is not in kParameters would add a seventh entry, and the result could never
    // equal what parameters() returns.
    for (const char* name : trueOnes)
        values[name] = true;
    return values;
}

// The camera rests at x = -2 for an open left box, 0 for the middle and 2 for an open right box.
float cameraX(WardrobeScene& scene)
{
    return scene.find("Main Camera")->transform().position().x;
}

} // namespace

TEST(WardrobeCameraMoves, EachBoxSetsItsRowOfParametersInTheCamera)
{
    struct Case
    {
        const char* what;
        bool leftBox;
        // The state the box should have after the press; it is put in the opposite state first.
        bool opening;
        Parameters before;
        Parameters after;
    };
    // Opening a box sets its own Open and clears its Close and Zero. If only the other box shows
    // Open, both sides go to Zero instead and the rest is cleared. Closing sets the box's own
    // Close, except from both Zero, where it sets the other side's Open. For example, the left box
    // closing from LZero, RZero and RClose leaves ROpen alone set.
    const Case cases[] = {
        {"left opens while the right shows open", true, true, only({"cameraMoveROpen", "cameraMoveRClose"}),
         only({"cameraMoveLZero", "cameraMoveRZero"})},
        {"left opens", true, true, only({"cameraMoveLClose", "cameraMoveRClose", "cameraMoveLZero"}),
         only({"cameraMoveLOpen", "cameraMoveRClose"})},
        {"left closes from both Zero", true, false,
         only({"cameraMoveLZero", "cameraMoveRZero", "cameraMoveRClose"}), only({"cameraMoveROpen"})},
        {"left closes", true, false, only({"cameraMoveLOpen", "cameraMoveLZero", "cameraMoveRClose"}),
         only({"cameraMoveLClose", "cameraMoveRClose"})},
        {"right opens while the left shows open", false, true, only({"cameraMoveLOpen", "cameraMoveLClose"}),
         only({"cameraMoveLZero", "cameraMoveRZero"})},
        {"right opens", false, true, only({"cameraMoveRClose", "cameraMoveLClose", "cameraMoveRZero"}),
         only({"cameraMoveROpen", "cameraMoveLClose"})},
        {"right closes from both Zero", false, false,
         only({"cameraMoveLZero", "cameraMoveRZero", "cameraMoveLClose"}), only({"cameraMoveLOpen"})},
        {"right closes", false, false, only({"cameraMoveROpen", "cameraMoveRZero", "cameraMoveLClose"}),
         only({"cameraMoveRClose", "cameraMoveLClose"})},
        {"both Open shown: opening is not over the other", true, true,
         only({"cameraMoveLOpen", "cameraMoveROpen"}), only({"cameraMoveLOpen", "cameraMoveROpen"})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WardrobeScene scene;
        // The map holds all six names, so the false ones are written too and nothing is left of
        // the scene's starting values.
        for (const auto& [name, value] : c.before)
            scene.cameraController()->setBool(name, value);
        if (c.leftBox)
        {
            // openBox toggles, so the same call opens or closes depending on the state set here.
            scene.left->boxState = !c.opening;
            scene.left->openBox();
            EXPECT_EQ(scene.left->boxState, c.opening);
        }
        else
        {
            scene.right->boxState = !c.opening;
            scene.right->openBox();
            EXPECT_EQ(scene.right->boxState, c.opening);
        }
        // Read without a step in between, so the parameters must be set by the call itself, before
        // the controller has moved the camera.
        EXPECT_EQ(parameters(scene), c.after);
    }
}

TEST(WardrobeCameraMoves, TheCameraFollowsTheOpenBox)
{
    WardrobeScene scene;
    scene.left->openBox();
    // Sixty frames let both the box's clip and the camera's move finish. A press that comes while
    // a clip runs would not toggle the box.
    scene.step(60);
    EXPECT_NEAR(cameraX(scene), -2, 1e-4);
    scene.left->openBox();
    scene.step(60);
    EXPECT_NEAR(cameraX(scene), 0, 1e-4);
    scene.right->openBox();
    scene.step(60);
    EXPECT_NEAR(cameraX(scene), 2, 1e-4);
    // The left button while the right box is open and idle: the right closes, the left opens.
    scene.left->openBox();
    EXPECT_FALSE(scene.right->boxState);
    EXPECT_TRUE(scene.left->boxState);
    scene.step(90);
    EXPECT_NEAR(cameraX(scene), -2, 1e-4);
    // The order inside the press matters: the right box closes first, turning ROpen into RClose,
    // and then the left opens as usual. Had the left gone first, it would have met ROpen and set
    // both Zero.
    EXPECT_EQ(parameters(scene), only({"cameraMoveLOpen", "cameraMoveRClose"}));
}

TEST(WardrobeCameraMoves, BothZeroBringsTheCameraBackAndAClosePointsItAtTheOtherSide)
{
    WardrobeScene scene;
    scene.right->openBox();
    scene.step(60);
    ASSERT_NEAR(cameraX(scene), 2, 1e-4);
    // The right box shows open to the camera while the box itself is taken as closed.
    scene.right->boxState = false;
    scene.left->openBox();
    EXPECT_EQ(parameters(scene), only({"cameraMoveLZero", "cameraMoveRZero"}));
    scene.step(60);
    EXPECT_NEAR(cameraX(scene), 0, 1e-4);
    // Closing from both Zero sets ROpen, so the camera goes to 2 although the right box still
    // counts as closed.
    scene.left->openBox();
    EXPECT_EQ(parameters(scene), only({"cameraMoveROpen"}));
    scene.step(60);
    EXPECT_NEAR(cameraX(scene), 2, 1e-4);
}

TEST(WardrobeOpenBox, PlaysTheClipForwardsToOpenAndBackwardsToClose)
{
    WardrobeScene scene;
    auto* talk = scene.find("MainBG")->getComponent<TalkScript>();
    // Starts from zero so that the value checked below can only come from the press postponing the
    // idle hint.
    talk->timer = 0;
    scene.left->openBox();
    engine::AnimationState* clip = scene.left->anim->state("boxAnimLeft");
    EXPECT_EQ(clip->speed(), 1);
    EXPECT_EQ(clip->time(), 0);
    EXPECT_TRUE(scene.left->anim->isPlaying());
    EXPECT_EQ(scene.sounds(kLeftBoxSound), 1);
    EXPECT_GT(talk->timer, 19);
    scene.step(60);
    scene.left->openBox();
    EXPECT_EQ(clip->speed(), -1);
    // A clip played backwards has to start from its end; from time 0 it would have nothing left to
    // play.
    EXPECT_FLOAT_EQ(clip->time(), clip->length());
    // Sounds are counted over the whole scene, so the 2 is one for opening and one for closing.
    EXPECT_EQ(scene.sounds(kLeftBoxSound), 2);
    scene.step(60);
    scene.right->openBox();
    EXPECT_EQ(scene.right->anim->state("boxAnimRight")->speed(), 1);
    EXPECT_EQ(scene.sounds(kRightBoxSound), 1);
}

TEST(WardrobeOpenBox, APressWhileTheBoxsClipRunsOnlyResetsAndPostpones)
{
    WardrobeScene scene;
    scene.left->openBox();
    // Two frames leave the box's clip still running, which is what makes the next press a partial
    // one.
    scene.step(2);
    // Set by hand so that the reset has something to clear: the press must do this much even
    // though it does not toggle.
    scene.left->onceClick = true;
    auto* talk = scene.find("MainBG")->getComponent<TalkScript>();
    talk->timer = 0;
    Parameters before = parameters(scene);
    scene.left->openBox();
    EXPECT_TRUE(scene.left->boxState);
    EXPECT_FALSE(scene.left->onceClick);
    EXPECT_GT(talk->timer, 0);
    EXPECT_EQ(scene.sounds(kLeftBoxSound), 1);
    EXPECT_EQ(parameters(scene), before);
}

TEST(WardrobeOpenBox, APressIsIgnoredWhileTheOtherPanelsClipRuns)
{
    WardrobeScene scene;
    scene.right->openBox();
    scene.step(2);
    // The refused press changes neither box: the left stays closed and the right is not asked to
    // close.
    scene.left->openBox();
    EXPECT_FALSE(scene.left->boxState);
    EXPECT_TRUE(scene.right->boxState);
}

TEST(WardrobeOpenBox, OpeningOneBoxClosesTheOtherInTheSameFrame)
{
    WardrobeScene scene;
    scene.right->openBox();
    scene.step(60);
    scene.left->openBox();
    EXPECT_FALSE(scene.right->boxState);
    EXPECT_EQ(scene.right->anim->state("boxAnimRight")->speed(), -1);
    EXPECT_TRUE(scene.left->boxState);
    // The right box sounded once for its own opening and once when the left box's press closed it.
    EXPECT_EQ(scene.sounds(kRightBoxSound), 2);
    EXPECT_EQ(scene.sounds(kLeftBoxSound), 1);
    EXPECT_FALSE(scene.left->onceClick);
}

TEST(WardrobeOpenBox, ATwinCalledToCloseDoesNotCallBack)
{
    WardrobeScene scene;
    // With both boxes marked open, closing the left also closes the right. If the right then
    // called back, a box would be toggled again and a sound count would reach 2.
    scene.left->boxState = true;
    scene.right->boxState = true;
    scene.left->openBox();
    EXPECT_FALSE(scene.right->boxState);
    EXPECT_FALSE(scene.left->boxState);
    EXPECT_EQ(scene.sounds(kRightBoxSound), 1);
    EXPECT_EQ(scene.sounds(kLeftBoxSound), 1);
}

TEST(WardrobeOpenBox, WithTheCheckerInViewTheCameraIsLeftAlone)
{
    // On this wide screen the boxes open, close and sound as usual, but no parameter is set, not
    // even a Close, so the camera stays at 0 throughout.
    WardrobeScene scene(SceneOptions::onScreen(2400, 1000));
    scene.left->openBox();
    scene.step(60);
    scene.left->openBox();
    scene.step(60);
    scene.right->openBox();
    EXPECT_EQ(parameters(scene), only({}));
    EXPECT_EQ(scene.sounds(kLeftBoxSound), 2);
    EXPECT_EQ(scene.sounds(kRightBoxSound), 1);
    scene.step(60);
    EXPECT_NEAR(cameraX(scene), 0, 1e-4);
}

TEST(WardrobeOpenBox, TheHolderResetStopsTheEntrancesAndLaysOutTheBoxes)
{
    WardrobeScene scene;
    scene.find("Holder")->getComponent<engine::Animation>()->play();
    scene.find("HolderOther")->getComponent<engine::Animation>()->play();
    // Three frames in, both entrance clips are still running, so finding them stopped shows that
    // the press did it.
    scene.step(3);
    // One press on the right box resets both holders and both panels, not just its own.
    scene.right->openBox();
    EXPECT_FALSE(scene.find("Holder")->getComponent<engine::Animation>()->isPlaying());
    EXPECT_FALSE(scene.find("HolderOther")->getComponent<engine::Animation>()->isPlaying());
    GameObject* panel = scene.find("Panel");
    GameObject* other = scene.find("PanelOther");
    // Checked before another step, so these positions and sizes come from the reset itself and not
    // from a clip's later frames.
    EXPECT_EQ(panel->child(3)->getComponent<engine::RectTransform>()->anchoredPosition(), (Vec2{0, 113}));
    EXPECT_EQ(panel->child(2)->transform().localScale(), (Vec3{0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(panel->child(3)->transform().localScale(), (Vec3{0.325f, 0.325f, 0.325f}));
    EXPECT_NEAR(other->child(3)->getComponent<engine::RectTransform>()->anchoredPosition().y, 93.4f, 1e-4);
    EXPECT_EQ(other->child(2)->transform().localScale(), (Vec3{0.3f, 0.3f, 0.3f}));
    EXPECT_EQ(other->child(3)->transform().localScale(), (Vec3{0.23f, 0.2196873f, 0.3f}));
    // The reset comes in addition to the toggle: the same press still opens the box.
    EXPECT_TRUE(scene.right->boxState);
}
