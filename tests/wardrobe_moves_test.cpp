// Moving items with the finger: dragging out of the panel, taking worn items off the body, the
// arbitration between the boxes, and a long random session after which no garment is lost.
#include "wardrobe_fixture.h"

#include "Scripts/EyesLook.h"
#include "engine/ui/ClipRect.h"
#include "engine/ui/RectTransform.h"

#include <cmath>
#include <random>

using namespace wardrobe_test;

namespace
{

// Ids in the child's left list, counted from 1: the list index is one less.
constexpr int kTop = 1, kBottom = 7, kDress = 12;
// The place where a dragged top settles, used also as the point to touch a worn one.
const Vec3 kTopArea{0, -0.74f, 0};
// Near the upper right corner of the 1280 x 720 view, which reaches about 8.9 units sideways and 5
// up. An item let go here is not over her.
const Vec3 kFarAway{8.3f, 4.4f, 0};

// Passes a null object through as a null renderer, so a failed lookup can be handed in directly.
SpriteRenderer* renderer(GameObject* object)
{
    return object ? object->getComponent<SpriteRenderer>() : nullptr;
}

bool eyesFollow(WardrobeScene& scene)
{
    return scene.find("eyes")->getComponent<EyesLook>()->moveEyes;
}

/// Starts a drag of a left item (as a long press does) and holds the finger at a world point.
void dragTo(WardrobeScene& scene, int id, Vec3 point)
{
    // The factor of 100 tells a drag from a click: 100 starts dragging item 1, while a plain 1
    // would put it on at once.
    scene.left->wearClothes(id * 100);
    scene.down(scene.screenOf(point));
    scene.step(2);
}

/// Finger up, then frames until the box lets go of the item (at most `limit`); returns the frames.
int releaseAndSettle(WardrobeScene& scene, Vec3 point, int limit = 120)
{
    scene.up(scene.screenOf(point));
    int frames = 0;
    // Both boxes are watched, because when one lets go the other may still have a claim to settle.
    // The limit ends the loop if an item never settles; callers then see it in their own checks.
    while ((scene.left->pullObject != 0 || scene.right->pullObject != 0) && frames < limit)
    {
        scene.step();
        ++frames;
    }
    return frames;
}

/// Where a finger touches an item button: the middle of the part its panel shows (of the whole button
/// when it is scrolled out of sight).
Vec2 buttonPoint(WardrobeScene& scene, bool leftBox, int id)
{
    const auto& rect = *scene.button(leftBox, id)->getComponent<engine::RectTransform>();
    std::optional<engine::Rect> shown = engine::ClipRect::shownPart(rect);
    // A button scrolled out of sight has no visible part. Its centre already comes back in pixels,
    // whereas the visible part is in world units and has to go through the camera.
    if (!shown)
        return engine::EventSystem::screenCenter(rect);
    return scene.screenOf({shown->x + shown->width / 2, shown->y + shown->height / 2, 0});
}

} // namespace

TEST(WardrobeDrag, ADraggedItemFollowsTheFingerAndSettlesOnItsArea)
{
    WardrobeScene scene;
    dragTo(scene, kTop, {1.5f, 1, 0});
    GameObject* dragged = scene.find("Object_1");
    ASSERT_NE(dragged, nullptr);
    EXPECT_EQ(renderer(dragged)->spriteName(), "r_top_stripes_yer");
    EXPECT_EQ(renderer(dragged)->sortingOrder, 15);
    EXPECT_NEAR(dragged->transform().position().x, 1.5f, 0.02f);
    EXPECT_NEAR(dragged->transform().position().y, 1, 0.02f);
    // The sound belongs to picking the item up. The count is still 1 after it has settled, so
    // arriving is silent.
    EXPECT_EQ(scene.sounds(kPickUp), 1);
    // While the item hangs on the finger its panel icon is hidden, so it is never shown twice.
    EXPECT_FALSE(scene.icon(true, kTop)->enabled());
    EXPECT_TRUE(eyesFollow(scene));
    // The item is over her here, which marks it to be sent to its area on release; far away from
    // her the flag stays false.
    EXPECT_TRUE(scene.left->sendElement);
    releaseAndSettle(scene, {1.5f, 1, 0});
    EXPECT_TRUE(scene.wears("ust", "r_top_stripes"));
    EXPECT_FALSE(scene.base("ust")->enabled());
    EXPECT_EQ(scene.find("Object_1"), nullptr);
    EXPECT_FALSE(scene.inPanel(true, kTop));
    // The right box keeps the score for both boxes, so a left item counts there too.
    EXPECT_EQ(scene.right->lastScore, 1);
    EXPECT_EQ(scene.left->areaItemList[0].id, kTop);
    EXPECT_FALSE(scene.left->sendElement);
    EXPECT_FALSE(eyesFollow(scene));
    EXPECT_EQ(scene.sounds(kPickUp), 1);
}

TEST(WardrobeDrag, TheGlideCoversATwentiethOfASecondsShareOfTheWayEachFrame)
{
    for (float dt : {1.0f / 60, 1.0f / 30, 0.1f})
    {
        SCOPED_TRACE(dt);
        WardrobeScene scene;
        Vec3 start{1.5f, 1, 0};
        dragTo(scene, kTop, start);
        // The release is only queued here. The position read next is therefore still the one under
        // the finger, and the single step that follows makes the first part of the glide.
        scene.up(scene.screenOf(start));
        GameObject* dragged = scene.find("Object_1");
        Vec3 before = dragged->transform().position();
        scene.step(1, dt);
        // At 1/60 s the share is 1/3, so x goes from 1.5 to 1.0 in one frame; at 1/30 s it is 2/3.
        // At 0.1 s the product is 2, and the cap of 1 keeps the item from shooting past its area.
        float share = std::min(1.0f, dt * 20);
        Vec3 expected = before + (kTopArea - before) * share;
        Vec3 after = dragged->transform().position();
        EXPECT_NEAR(after.x, expected.x, 1e-4);
        EXPECT_NEAR(after.y, expected.y, 1e-4);
        // Even when the capped share brings the item all the way in one frame, it is not yet worn:
        // arrival is dealt with in a later frame.
        EXPECT_EQ(scene.right->lastScore, 0);
        // These frames last 1/60 s whatever dt the row uses, so one bound on their number fits all
        // rows.
        int frames = releaseAndSettle(scene, start);
        EXPECT_EQ(scene.right->lastScore, 1);
        EXPECT_TRUE(scene.wears("ust", "r_top_stripes"));
        EXPECT_LE(frames, 30);
    }
}

TEST(WardrobeDrag, LetGoAwayFromHerItFadesForTwentyFramesAndGoesBackToThePanel)
{
    WardrobeScene scene;
    dragTo(scene, kTop, kFarAway);
    EXPECT_FALSE(scene.left->sendElement);
    scene.up(scene.screenOf(kFarAway));
    int frames = 0;
    while (scene.find("Object_1"))
    {
        scene.step();
        ++frames;
        if (scene.find("Object_1"))
        {
            // The icon must not return while the fading object still exists, or the item would be
            // seen in two places.
            EXPECT_FALSE(scene.icon(true, kTop)->enabled());
        }
    }
    // Twenty frames of fading and one more in which the object is gone.
    EXPECT_EQ(frames, 21);
    EXPECT_TRUE(scene.inPanel(true, kTop));
    EXPECT_EQ(scene.left->pullObject, 0);
    EXPECT_FALSE(scene.wears("ust", "r_top_stripes"));
    EXPECT_EQ(scene.right->lastScore, 0);
    // The icon is back already, but its own fade-in ends a little later; then its colour is full
    // and its slot in uiObjectAnim is free again.
    scene.step(2);
    EXPECT_EQ(scene.icon(true, kTop)->color.a, 1);
    EXPECT_EQ(scene.left->uiObjectAnim[0], -1);
}

TEST(WardrobeDrag, AFingerComingDownAgainCatchesAFadingItem)
{
    WardrobeScene scene;
    dragTo(scene, kTop, kFarAway);
    scene.up(scene.screenOf(kFarAway));
    // Half of the twenty fading frames, so the alpha is near 0.5 and below the bound checked next.
    scene.step(10);
    GameObject* dragged = scene.find("Object_1");
    ASSERT_LT(renderer(dragged)->color.a, 0.6f);
    Vec3 elsewhere{6, -3, 0};
    // The new touch is nowhere near the fading item, which must still jump to the finger and
    // become opaque at once.
    scene.down(scene.screenOf(elsewhere));
    scene.step();
    EXPECT_NEAR(dragged->transform().position().x, 6, 0.02f);
    EXPECT_EQ(renderer(dragged)->color.a, 1);
    // This point is away from her as well, so the caught item ends in the panel and not on the
    // body.
    releaseAndSettle(scene, elsewhere);
    EXPECT_TRUE(scene.inPanel(true, kTop));
}

TEST(WardrobeDrag, ALongGarmentArrivingTakesOffTopAndBottom)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    scene.left->wearClothes(kBottom);
    scene.step(3);
    dragTo(scene, kDress, {0.5f, -1, 0});
    // The capture starts after the top and bottom were put on, so the line looked for can come
    // only from the dress arriving.
    engine::log::Capture log;
    releaseAndSettle(scene, {0.5f, -1, 0});
    EXPECT_TRUE(scene.wears("uzun", "r_dress_flowers"));
    EXPECT_FALSE(scene.area("ust")->enabled());
    EXPECT_FALSE(scene.area("alt")->enabled());
    // The dress replaces both garments, so neither base sprite may show beneath it.
    EXPECT_FALSE(scene.base("ust")->enabled());
    EXPECT_FALSE(scene.base("alt")->enabled());
    EXPECT_TRUE(log.contains("GO!"));
    // Slot 0 holds the top and slot 1 the bottom while their icons return to the panel, so both
    // can come back at the same time.
    EXPECT_EQ(scene.left->uiObjectAnim, (std::array<int, 2>{kTop, kBottom}));
    scene.step(3);
    EXPECT_TRUE(scene.inPanel(true, kTop));
    EXPECT_TRUE(scene.inPanel(true, kBottom));
}

TEST(WardrobeDrag, APressPulledSidewaysTowardsTheRoomLiftsTheItemAtOnce)
{
    // 1280 x 720 with a half-height of 5 units: 72 pixels a unit, so the 0.3-unit grab is 21.6 pixels.
    struct Case
    {
        const char* name;
        bool leftBox;
        Vec2 pull; // pixels, y up
        bool lifts;
    };
    // Lifting needs a pull of more than 0.3 units towards the room that is mainly sideways. 40
    // pixels are about 0.56 units and lift; 16 pixels are about 0.22 and do not. The room lies to
    // the right of the left box and to the left of the right box, so the sign of x swaps.
    const Case cases[] = {
        {"left box, towards the room", true, {40, 0}, true},
        {"left box, sideways and a little up", true, {40, 15}, true},
        {"left box, under the threshold", true, {16, 0}, false},
        {"left box, towards the screen's edge", true, {-40, 0}, false},
        {"left box, mostly up", true, {20, 60}, false},
        {"right box, towards the room", false, {-40, 0}, true},
        {"right box, towards the screen's edge", false, {40, 0}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WardrobeScene scene;
        // The two boxes have different types, so one branch is cast to their common base to give
        // the expression a single type.
        WardrobeBox* box = c.leftBox ? static_cast<WardrobeBox*>(scene.left) : scene.right;
        box->openBox();
        // Gives the box 1.5 s to open before a button in its panel is touched.
        scene.step(90);
        const char* panel = c.leftBox ? "PanelOther" : "Panel";
        float scrollBefore = scene.scroll(panel)->verticalNormalizedPosition();
        Vec2 start = buttonPoint(scene, c.leftBox, 1);
        scene.down(start);
        scene.step();
        // The pull is made in two moves, so the first of them may still be under the threshold.
        scene.move({start.x + c.pull.x / 2, start.y + c.pull.y / 2});
        scene.step();
        Vec2 end = start + c.pull;
        scene.move(end);
        scene.step(3); // 5 frames in all, well under the long press's 0.25 s
        EXPECT_EQ(box->pullObject, c.lifts ? 1 : 0);
        GameObject* dragged = scene.find(std::string(c.leftBox ? "Object_" : "Object") + "1");
        ASSERT_EQ(dragged != nullptr, c.lifts);
        if (c.lifts)
        {
            Vec3 finger = engine::Camera::main(scene.world)->screenToWorldPoint({end.x, end.y, 0});
            EXPECT_NEAR(dragged->transform().position().x, finger.x, 0.02f);
        }
        // Of these rows only the pull of 20 across and 60 up passes this test. It must scroll the
        // list instead of lifting the item, and pulling the content up lowers the normalized
        // position.
        if (c.pull.y > 2 * std::fabs(c.pull.x))
        {
            EXPECT_LT(scene.scroll(panel)->verticalNormalizedPosition(), scrollBefore);
        }
        scene.up(end);
        // Longer than the 21 frames a dropped item needs to fade out, so the box holds nothing
        // when it is checked.
        scene.step(30);
        EXPECT_EQ(box->pullObject, 0);
    }
}

TEST(WardrobeDrop, ATappedTopLetGoAwayFromHerComesOffAndBackToThePanel)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    scene.step(3);
    engine::log::Capture log;
    scene.down(scene.screenOf(kTopArea));
    scene.step(2);
    GameObject* dragged = scene.find("Object_1");
    ASSERT_NE(dragged, nullptr);
    EXPECT_FALSE(scene.area("ust")->enabled());
    // The base sprite returns as soon as the top is lifted, not when it is dropped.
    EXPECT_TRUE(scene.base("ust")->enabled());
    EXPECT_TRUE(log.contains("ust"));
    // While a worn item is lifted, order keeps the sorting order of the area it came from; it goes
    // back to -1 once the item is worn again.
    EXPECT_EQ(scene.left->order, 6);
    EXPECT_TRUE(scene.left->moving);
    EXPECT_FALSE(scene.left->headPos);
    scene.move(scene.screenOf(kFarAway));
    scene.step(2);
    int frames = releaseAndSettle(scene, kFarAway);
    EXPECT_EQ(frames, 21);
    EXPECT_TRUE(log.contains("ELSEEEE"));
    EXPECT_TRUE(scene.inPanel(true, kTop));
    EXPECT_FALSE(scene.area("ust")->enabled());
    EXPECT_TRUE(scene.base("ust")->enabled());
    EXPECT_EQ(scene.left->objectStatus, 0);
    EXPECT_FALSE(scene.left->moving);
    // Taking an item off does not lower the score.
    EXPECT_EQ(scene.right->lastScore, 1);
    // One sound for putting the top on and one for lifting it off.
    EXPECT_EQ(scene.sounds(kPickUp), 2);
}

TEST(WardrobeDrop, ATappedItemLetGoOverHerIsWornAgain)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    scene.step(3);
    engine::log::Capture log;
    scene.down(scene.screenOf(kTopArea));
    scene.step(2);
    // Off the top's own area but still over her, which is enough for the item to go back to where
    // it was.
    scene.move(scene.screenOf({0.8f, 0.5f, 0}));
    scene.step(2);
    releaseAndSettle(scene, {0.8f, 0.5f, 0});
    EXPECT_TRUE(scene.wears("ust", "r_top_stripes"));
    EXPECT_FALSE(scene.base("ust")->enabled());
    EXPECT_TRUE(log.contains("SENDDDDD"));
    EXPECT_EQ(scene.left->order, -1);
    EXPECT_EQ(scene.left->objectStatus, 0);
    // Putting back an item that was only lifted does not score a second time.
    EXPECT_EQ(scene.right->lastScore, 1);
    EXPECT_EQ(scene.left->areaItemList[0].id, kTop);
    EXPECT_FALSE(scene.inPanel(true, kTop));
}

TEST(WardrobeDrop, PickingOffALongGarmentShowsTheBaseSpritesAtOnce)
{
    WardrobeScene scene;
    scene.left->wearClothes(kDress);
    scene.step(3);
    // A point low on the dress. Lifting the dress uncovers both halves of the body, so both base
    // sprites must be back before the finger moves away.
    scene.down(scene.screenOf({0, -2.6f, 0}));
    scene.step(2);
    EXPECT_TRUE(scene.base("ust")->enabled());
    EXPECT_TRUE(scene.base("alt")->enabled());
    scene.move(scene.screenOf(kFarAway));
    scene.step();
    releaseAndSettle(scene, kFarAway);
    EXPECT_TRUE(scene.base("ust")->enabled());
    EXPECT_TRUE(scene.base("alt")->enabled());
    EXPECT_TRUE(scene.inPanel(true, kDress));
}

TEST(WardrobeDrop, ATouchOnTheBodyTakesTheTopmostWornItemWhicheverBoxStepsFirst)
{
    // Right items: 1 a necklace, 13 a bag. Left: 1 a top, 12 a dress. World points from docs/art.md.
    struct Case
    {
        const char* name;
        int leftItem, rightItem;
        Vec3 touch;
        const char* lifted;
        const char* stays;
    };
    // In the first two rows the touched point lies on items of both boxes and the one drawn on top
    // must win. In the third the necklace is worn but not under the finger, so the dress is lifted
    // though it is drawn lower.
    const Case cases[] = {
        {"necklace over a top", kTop, 1, {0, -0.2f, 0}, "Object1", "ust"},
        {"bag over a dress", kDress, 13, {0.6f, -1.2f, 0}, "Object13", "uzun"},
        {"only the dress", kDress, 1, {-0.6f, -2.6f, 0}, "Object_12", "kolye"},
    };
    for (const Case& c : cases)
        for (bool rightFirst : {false, true})
        {
            SCOPED_TRACE(std::string(c.name) + (rightFirst ? ", right box steps first" : ", left first"));
            SceneOptions options;
            options.rightBoxFirst = rightFirst;
            WardrobeScene scene(options);
            scene.left->wearClothes(c.leftItem);
            scene.right->wearClothes(c.rightItem);
            scene.step(3);
            scene.down(scene.screenOf(c.touch));
            scene.step(3);
            EXPECT_NE(scene.find(c.lifted), nullptr);
            EXPECT_TRUE(scene.area(c.stays)->enabled());
            // Two sounds for putting the items on and one for the lift; a fourth would mean that
            // both boxes had picked something up.
            EXPECT_EQ(scene.sounds(kPickUp), 3);
            // Let go over her: the lifted item settles, then the other box's claim, if any, settles too.
            releaseAndSettle(scene, c.touch);
            scene.step(2);
            for (const Item* worn : {&scene.left->itemList[static_cast<size_t>(c.leftItem - 1)],
                                     &scene.right->itemList[static_cast<size_t>(c.rightItem - 1)]})
                EXPECT_TRUE(scene.wears(worn->getGroup(), worn->getName())) << worn->getName();
            EXPECT_EQ(scene.left->objectStatus + scene.right->objectStatus, 0);
            EXPECT_EQ(scene.left->pullObject + scene.right->pullObject, 0);
        }
}

TEST(WardrobeDrop, OnATieOfOrdersTheLeftBoxGoesFirst)
{
    WardrobeScene scene;
    scene.left->wearClothes(kTop);
    scene.right->wearClothes(1);
    scene.step(3);
    // Gives the necklace the same order as the top, 6. Without this it would be drawn above the
    // top and win, as in the test before.
    scene.area("kolye")->sortingOrder = 6;
    scene.down(scene.screenOf({0, -0.2f, 0}));
    scene.step(3);
    EXPECT_NE(scene.find("Object_1"), nullptr);
    EXPECT_EQ(scene.find("Object1"), nullptr);
    EXPECT_TRUE(scene.area("kolye")->enabled());
    releaseAndSettle(scene, {0, -0.2f, 0});
    EXPECT_TRUE(scene.wears("ust", "r_top_stripes"));
    EXPECT_TRUE(scene.wears("kolye", scene.right->itemList[0].getName()));
}

namespace
{

/// Every item is on the body or back in its panel, and neither box holds one.
void expectNothingLost(WardrobeScene& scene)
{
    EXPECT_EQ(scene.left->pullObject, 0);
    EXPECT_EQ(scene.right->pullObject, 0);
    EXPECT_EQ(scene.left->objectStatus, 0);
    EXPECT_EQ(scene.right->objectStatus, 0);
    // Checks each item of both lists, whether or not the session touched it.
    for (bool leftBox : {true, false})
    {
        const auto& list = leftBox ? scene.left->itemList : scene.right->itemList;
        for (const Item& item : list)
        {
            bool worn = scene.wears(item.getGroup(), item.getName());
            bool inPanel = scene.inPanel(leftBox, item.getId());
            // Exactly one of the two must be true. Both false means that the item is lost, both
            // true that it exists twice.
            EXPECT_NE(worn, inPanel) << (leftBox ? "left " : "right ") << item.getId() << " "
                                     << item.getName();
            if (inPanel)
            {
                // An icon can be enabled and still be partly transparent if its fade-in was cut
                // short.
                EXPECT_EQ(scene.icon(leftBox, item.getId())->color.a, 1);
            }
            EXPECT_EQ(scene.find((leftBox ? "Object_" : "Object") + std::to_string(item.getId())), nullptr);
        }
    }
}

} // namespace

TEST(WardrobeNothingLost, ALongRandomSessionLeavesEveryGarmentOnTheBodyOrInItsPanel)
{
    for (int player : {0, 1})
    {
        SCOPED_TRACE(player);
        WardrobeScene scene(SceneOptions::forPlayer(player));
        engine::log::Capture log;
        // A fixed seed for each character makes a failing session repeat exactly. The numbers are
        // taken with a plain remainder, as the standard fixes the generator's output but not that
        // of its distributions.
        std::mt19937 random(20240601u + static_cast<unsigned>(player));
        auto chance = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        auto uniform = [&](float lo, float hi)
        { return lo + (hi - lo) * static_cast<float>(random() % 10000) / 10000.0f; };
        auto bodyPoint = [&]
        {
            const auto& areas = scene.left->areaItemList;
            Vec3 p = areas[static_cast<size_t>(chance(static_cast<int>(areas.size())))].position;
            // Up to half a unit off the area's centre, so some touches land at the edge of a
            // garment or beside it.
            return scene.screenOf({p.x + uniform(-0.5f, 0.5f), p.y + uniform(-0.5f, 0.5f), 0});
        };
        auto anywhere = [&] { return Vec2{uniform(0, 1280), uniform(0, 720)}; };
        auto openButton = [&](const char* panel)
        {
            return engine::EventSystem::screenCenter(
                *scene.find(panel)->child(2)->getComponent<engine::RectTransform>());
        };
        for (int action = 0; action < 240; ++action)
        {
            bool leftBox = chance(2) == 0;
            int count =
                static_cast<int>(leftBox ? scene.left->itemList.size() : scene.right->itemList.size());
            int id = 1 + chance(count);
            Vec2 start;
            // Of six equal chances one opens or closes a box, two touch an item button, one
            // touches the body and the last two fall anywhere on the screen.
            switch (chance(6))
            {
            case 0:
                start = openButton(leftBox ? "PanelOther" : "Panel");
                break;
            case 1:
            case 2:
                start = buttonPoint(scene, leftBox, id);
                break;
            case 3:
                start = bodyPoint();
                break;
            default:
                start = anywhere();
            }
            scene.down(start);
            // In one action out of eight a second finger comes down at a random place while the
            // first is held.
            if (chance(8) == 0)
                scene.down(anywhere(), 1);
            // A third of the holds last 1 to 3 frames, a tap. The others last 6 to 25 frames, so
            // they fall on both sides of the long press's 0.25 s, which is 15 frames.
            int hold = chance(3) == 0 ? chance(5) : 10 + chance(40);
            scene.step(1 + hold / 2);
            Vec2 end = chance(2) ? bodyPoint() : anywhere();
            for (int m = 1; m <= 4; ++m)
            {
                scene.move(
                    {start.x + (end.x - start.x) * float(m) / 4, start.y + (end.y - start.y) * float(m) / 4});
                scene.step(1 + chance(3));
            }
            scene.up(end);
            // Sent even if the second finger never came down, so no finger stays down into the
            // next action.
            scene.up(end, 1);
            // Between 0 and 29 frames: the next action often begins while an item is still gliding
            // or fading, which is where one could get lost.
            scene.step(chance(30));
        }
        // One second for the last item to settle, since the check allows no item in flight.
        scene.step(60);
        expectNothingLost(scene);
        // The session dressed her, dragged items out and took worn ones off again.
        EXPECT_GT(scene.right->lastScore, 10);
        // Lifting a worn item or dragging one that goes back to the panel makes a sound without
        // scoring, so a session with such moves has more sounds than points.
        EXPECT_GT(scene.sounds(kPickUp), scene.right->lastScore);
        EXPECT_GT(log.count("ELSEEEE"), 0);
    }
}
