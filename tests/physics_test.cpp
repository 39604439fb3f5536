// Trigger contacts and point queries of the 2D physics layer, through a world with the physics system.
#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

// One step lasts a sixtieth of a second. The tests count steps, not time, since contacts are
// compared once per step.
constexpr float kFrame = 1.0f / 60.0f;

/// Writes every contact it hears of as "enter:OTHER", "stay:OTHER" or "exit:OTHER".
class ContactProbe : public Component
{
  public:
    // Kept in the order of arrival, so comparing the whole list also checks which contact was told
    // first.
    std::vector<std::string> heard;
    void onTriggerEnter2D(Collider2D& other) override
    {
        heard.push_back("enter:" + other.gameObject().name());
    }
    void onTriggerStay2D(Collider2D& other) override { heard.push_back("stay:" + other.gameObject().name()); }
    void onTriggerExit2D(Collider2D& other) override { heard.push_back("exit:" + other.gameObject().name()); }
    /// What was heard since the last call.
    std::vector<std::string> take() { return std::exchange(heard, {}); }
};

using Heard = std::vector<std::string>;

// Gives each test a fresh world with the physics system in it, so contacts and objects do not
// carry over from one test to the next.
class PhysicsTest : public ::testing::Test
{
  protected:
    void SetUp() override { world.addSystem(std::make_unique<Physics2D>()); }

    // Places the object in world space even under a parent, since `setPosition` is used and not a
    // local setter. The size stays in the object's own units and is scaled by its parents: in the
    // rotation test a width of 1 under a parent scale of 2 covers 2 world units.
    GameObject* box(const char* name, Vec2 at, Vec2 size, GameObject* parent = nullptr)
    {
        GameObject* object = world.createObject(name, parent);
        object->transform().setPosition({at.x, at.y, 0});
        object->addComponent<BoxCollider2D>()->size = size;
        return object;
    }
    ContactProbe* probe(GameObject* object) { return object->addComponent<ContactProbe>(); }
    // Changes the transform and nothing else. The contacts that follow from it are told in the
    // next `world.step`, so a test steps between moving and checking.
    void moveTo(GameObject* object, Vec2 at) { object->transform().setPosition({at.x, at.y, 0}); }
    Physics2D& physics() { return *world.system<Physics2D>(); }

    World world;
};

TEST_F(PhysicsTest, MovingSensorBeginsContinuesAndEndsItsContact)
{
    ContactProbe* area = probe(box("area", {0, 0}, {2, 2}));
    GameObject* drag = box("Object_5", {5, 0}, {0.5f, 0.5f});
    ContactProbe* dragProbe = probe(drag);
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{});

    // The area reaches from -1 to 1 and the small box now from 0.65 to 1.15, so they overlap by
    // 0.35.
    moveTo(drag, {0.9f, 0});
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{"enter:Object_5"});
    EXPECT_EQ(dragProbe->take(), Heard{"enter:area"});
    world.step(kFrame);
    world.step(kFrame);
    EXPECT_EQ(area->take(), (Heard{"stay:Object_5", "stay:Object_5"}));
    // Drops the two stays heard by the dragged box, or they would stand in front of the exit
    // checked below.
    dragProbe->take();

    // The box now begins at 1.3 - 0.25 = 1.05, which leaves a gap of 0.05 to the area. Any contact
    // margin as wide as that gap would keep the pair alive and fail the check.
    moveTo(drag, {1.3f, 0});
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{"exit:Object_5"}) << "shapes touch only where they overlap";
    EXPECT_EQ(dragProbe->take(), Heard{"exit:area"});
    // A further step shows that the exit is sent once and that the pair is no longer counted.
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{});
    EXPECT_EQ(physics().contactCount(), 0);
}

// A probe beside a body hears the contacts of the colliders on its child objects, while two
// colliders of the same body make no contact with each other. The child probe still hears what its
// own collider touches.
TEST_F(PhysicsTest, BodyObjectHearsItsChildCollidersButNeverTheirOwnOverlaps)
{
    GameObject* character = box("ravlo", {0, 0}, {4, 6});
    character->addComponent<Rigidbody2D>()->bodyType = BodyType::Kinematic;
    ContactProbe* characterProbe = probe(character);
    GameObject* top = box("ust", {3, 0}, {1, 1}, character);
    ContactProbe* topProbe = probe(top);
    // Covers y from 0 to 1 and so shares the strip from 0 to 0.5 with "ust", which covers -0.5 to
    // 0.5. Without the rule for one body this pair would be heard in the first step.
    box("alt", {3, 0.5f}, {1, 1}, character);
    world.step(kFrame);
    EXPECT_EQ(characterProbe->take(), Heard{}) << "areas overlap each other and the figure";
    EXPECT_EQ(topProbe->take(), Heard{});

    // Spans y from -0.5 to -0.3, inside "ust" but below "alt". One child collider is touched, so
    // the body hears one enter.
    GameObject* drag = box("Object7", {3, -0.4f}, {0.2f, 0.2f});
    world.step(kFrame);
    EXPECT_EQ(topProbe->take(), Heard{"enter:Object7"});
    EXPECT_EQ(characterProbe->take(), Heard{"enter:Object7"}) << "through the child area on its body";

    // Leaves the child area and lands inside the figure's own box, which reaches to x = 2. One
    // step therefore ends one pair and begins another on the same body, which makes the order of
    // the two messages visible.
    moveTo(drag, {1.5f, 0});
    world.step(kFrame);
    EXPECT_EQ(topProbe->take(), Heard{"exit:Object7"});
    EXPECT_EQ(characterProbe->take(), (Heard{"exit:Object7", "enter:Object7"}))
        << "exits go out before begins";

    // A body that is no longer simulated loses its contacts though its objects stay active and in
    // place.
    character->getComponent<Rigidbody2D>()->simulated = false;
    world.step(kFrame);
    EXPECT_EQ(characterProbe->take(), Heard{"exit:Object7"});
}

// Destroying, deactivating and disabling send the exit inside the call itself. That is why `take`
// follows directly, with no step between.
TEST_F(PhysicsTest, DestroyedOrDeactivatedColliderEndsItsContactsAtOnce)
{
    ContactProbe* area = probe(box("area", {0, 0}, {2, 2}));
    GameObject* first = box("Object_1", {0, 0}, {0.5f, 0.5f});
    GameObject* second = box("Object_2", {0.5f, 0}, {0.5f, 0.5f});
    world.step(kFrame);
    EXPECT_EQ(area->take(), (Heard{"enter:Object_1", "enter:Object_2"}));

    world.destroy(first);
    EXPECT_EQ(area->take(), Heard{"exit:Object_1"}) << "sent before the object goes";
    second->setActive(false);
    EXPECT_EQ(area->take(), Heard{"exit:Object_2"});
    // The step after must not report the same ends a second time.
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{});

    // Coming back is different from going: the enter waits for the next step.
    second->setActive(true);
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{"enter:Object_2"});
    second->getComponent<Collider2D>()->setEnabled(false);
    EXPECT_EQ(area->take(), Heard{"exit:Object_2"});
}

// Three objects lie on one spot, which makes three pairs. The handler of one pair destroys an
// object that is also in another pair, so the sending loop must cope with contacts that vanish
// under it. The witness has to hear exactly one exit for the snack, whichever pair is sent first.
TEST_F(PhysicsTest, HandlerMayDestroyTheOtherObjectWhileContactsAreSent)
{
    class Eater : public Component
    {
      public:
        void onTriggerEnter2D(Collider2D& other) override
        {
            // The witness enters the mouth as well, so the name decides who is destroyed.
            if (other.gameObject().name() == "snack")
                world().destroy(&other.gameObject());
        }
    };
    box("mouth", {0, 0}, {2, 2})->addComponent<Eater>();
    ContactProbe* witness = probe(box("witness", {0, 0}, {2, 2}));
    box("snack", {0, 0}, {0.5f, 0.5f});
    world.step(kFrame);
    // A second step would show an exit sent twice or a pair left over from the destroyed object.
    world.step(kFrame);
    Heard heard = witness->take();
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "exit:snack"), 1);
    EXPECT_EQ(physics().contactCount(), 1) << "mouth and witness still overlap";
}

// The parent's scale changes the collider's shape between steps though the collider itself is
// untouched. The area reaches to 1 at first, to 2 after doubling and to 0.5 after halving, while
// the other box begins at 1.25.
TEST_F(PhysicsTest, ShapesFollowTheWorldScale)
{
    GameObject* character = world.createObject("ravlo");
    ContactProbe* area = probe(box("area", {0, 0}, {2, 2}, character));
    box("Object_3", {1.5f, 0}, {0.5f, 0.5f});
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{});
    character->transform().setLocalScale({2, 2, 1});
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{"enter:Object_3"});
    character->transform().setLocalScale({0.5f, 0.5f, 1});
    world.step(kFrame);
    EXPECT_EQ(area->take(), Heard{"exit:Object_3"});
}

TEST_F(PhysicsTest, PointQueryPutsTheHighestSortingOrderFirst)
{
    // The renderer gets no sprite, because the query needs just its sorting order.
    auto drawn = [&](const char* name, int order, Vec2 size)
    {
        GameObject* object = box(name, {0, 0}, size);
        object->addComponent<SpriteRenderer>()->sortingOrder = order;
        return object;
    };
    // "alt" and "uzun" share order 5 and must come out in this order. "plain" has no renderer and
    // is expected after those that have one.
    drawn("alt", 5, {2, 2});
    drawn("gozluk", 12, {1, 1});
    drawn("uzun", 5, {3, 3});
    box("plain", {0, 0}, {1, 1});
    drawn("far", 40, {1, 1})->transform().setPosition({4, 0, 0});
    // With order 30 this one and "off" would lead the list if inactive objects or disabled
    // colliders were not left out.
    drawn("hidden", 30, {1, 1})->setActive(false);
    drawn("off", 30, {1, 1})->getComponent<Collider2D>()->setEnabled(false);

    auto names = [](const std::vector<Collider2D*>& hits)
    {
        std::vector<std::string> out;
        for (Collider2D* hit : hits)
            out.push_back(hit->gameObject().name());
        return out;
    };
    const std::vector<std::string> expected = {"gozluk", "alt", "uzun", "plain"};
    EXPECT_EQ(names(overlapPointAll(world, {0.2f, 0.2f})), expected);
    // A ray with no direction and no length counts as a point query and keeps the sorting order.
    EXPECT_EQ(names(raycastAll(world, {0.2f, 0.2f}, {0, 0}, 0)), expected);
    EXPECT_EQ(names(overlapPointAll(world, {1.2f, 1.2f})), std::vector<std::string>{"uzun"});
    // A real ray sorts by distance first. From x = -3 it meets "uzun" after 1.5, "alt" after 2,
    // "gozluk" and "plain" both after 2.5, and "far" after 6.5. The equal pair falls back to the
    // sorting order.
    EXPECT_EQ(names(raycastAll(world, {-3, 0}, {1, 0}, 10)),
              (std::vector<std::string>{"uzun", "alt", "gozluk", "plain", "far"}));
}

// No step is taken here, so the queries must read the transforms as they stand rather than shapes
// left from the last step.
TEST_F(PhysicsTest, QueriesUseTheCurrentPlacementWithRotationAndScale)
{
    GameObject* parent = world.createObject("parent");
    parent->transform().setPosition({2, 0, 0});
    parent->transform().setLocalScale({2, 1, 1});
    GameObject* bar = box("bar", {2, 0}, {1, 0.2f}, parent);
    // The offset is scaled with the parent: 0.5 becomes 1, so the bar covers x from 2 to 4 and
    // holds the point at 3.9.
    bar->getComponent<BoxCollider2D>()->offset = {0.5f, 0};
    EXPECT_EQ(overlapPointAll(world, {3.9f, 0}).size(), 1u) << "offset and parent scale";
    // The rotation turns the offset too. The bar now stands on its pivot from y = 0 to 1, and the
    // parent's scale widens it to x 1.8 to 2.2.
    bar->transform().setLocalEulerAngles({0, 0, 90});
    EXPECT_TRUE(overlapPointAll(world, {3.9f, 0}).empty());
    EXPECT_EQ(overlapPointAll(world, {2, 0.9f}).size(), 1u) << "turned a quarter about its pivot";
}

/// A U shape with 8 corners and a notch: concave, split before it reaches the physics engine.
const std::vector<Vec2> kUShape = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}, {0, 1.5f}};

TEST_F(PhysicsTest, ConcavePolygonIsSplitAndTestedExactly)
{
    GameObject* cup = world.createObject("cup");
    auto* polygon = cup->addComponent<PolygonCollider2D>();
    // The notch lies between x = 1 and 2 above y = 1. The last point sits on the straight left
    // edge, so the split also has to take a point that is no corner.
    polygon->points = kUShape;
    ContactProbe* cupProbe = probe(cup);
    EXPECT_EQ(overlapPointAll(world, {1.5f, 2}).size(), 0u) << "inside the notch";
    EXPECT_EQ(overlapPointAll(world, {0.5f, 2.5f}).size(), 1u);
    for (const ConvexPiece& piece : polygon->pieces())
        EXPECT_LE(piece.vertices.size(), 8u);

    // Spans x from 1.3 to 1.7 and hangs free in the notch. A hull around the whole shape would
    // report a contact here.
    GameObject* drop = box("Object_9", {1.5f, 2}, {0.4f, 0.4f});
    world.step(kFrame);
    EXPECT_EQ(cupProbe->take(), Heard{});
    moveTo(drop, {2.5f, 2});
    world.step(kFrame);
    EXPECT_EQ(cupProbe->take(), Heard{"enter:Object_9"});
}

TEST_F(PhysicsTest, PolygonFromSpriteOutlineFollowsTheOpaquePixels)
{
    // Paints an L: a bar of 12 columns on the left and a foot of the 12 lowest rows. Colour stays
    // zero throughout, so alpha alone marks the shape.
    auto image = std::make_shared<Image>();
    image->width = 40;
    image->height = 40;
    image->rgba.assign(40 * 40 * 4, 0);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (x < 12 || y >= 28)
                image->pixel(x, y)[3] = 255;
    SpriteRef sprite = spriteFromImage("test_outline_L", image, {0, 0, 40, 40}, {0, 0});

    GameObject* garment = world.createObject("Object_4");
    garment->addComponent<SpriteRenderer>()->sprite = sprite;
    auto* polygon = garment->addComponent<PolygonCollider2D>();
    polygon->fromSprite = true;
    EXPECT_FALSE(polygon->pieces().empty());
    EXPECT_EQ(overlapPointAll(world, {0.05f, 0.3f}).size(), 1u) << "the upright bar";
    EXPECT_EQ(overlapPointAll(world, {0.3f, 0.3f}).size(), 0u) << "the empty corner";
    EXPECT_EQ(overlapPointAll(world, {0.3f, 0.05f}).size(), 1u) << "the foot (image rows run down)";

    GameObject* twin = world.createObject("Object_5");
    twin->addComponent<SpriteRenderer>()->sprite = sprite;
    twin->addComponent<PolygonCollider2D>()->fromSprite = true;
    // Shifted slightly, so the two outlines overlap. An L needs several convex pieces, yet the
    // twin must hear a single enter, because contacts belong to colliders and not to pieces.
    twin->transform().setPosition({0.05f, 0.05f, 0});
    ContactProbe* twinProbe = probe(twin);
    world.step(kFrame);
    EXPECT_EQ(twinProbe->take(), Heard{"enter:Object_4"});
}

TEST_F(PhysicsTest, OutlinesOfSpritesGoneAreForgotten)
{
    // Every scene load reads its sprites anew: the outline cache must not keep the ones gone.
    auto image = std::make_shared<Image>();
    image->width = image->height = 8;
    image->rgba.assign(8 * 8 * 4, 255);
    // Traces the outline of a new sprite, then destroys the object that used it. The returned
    // reference is what keeps the sprite alive, so the caller decides how long it lives.
    auto traceNew = [&]
    {
        SpriteRef sprite = spriteFromImage("test_outline_square", image, {0, 0, 8, 8}, {0, 0});
        GameObject* garment = world.createObject("Object_4");
        garment->addComponent<SpriteRenderer>()->sprite = sprite;
        auto* polygon = garment->addComponent<PolygonCollider2D>();
        polygon->fromSprite = true;
        EXPECT_FALSE(polygon->pieces().empty());
        world.destroy(garment);
        world.step(kFrame);
        return sprite;
    };
    // The result is dropped at once. This makes the count taken next include what one dead sprite
    // may leave behind.
    traceNew();
    const size_t before = tracedOutlineCount();
    std::vector<SpriteRef> loads;
    for (int i = 0; i < 20; ++i)
        loads.push_back(traceNew());
    EXPECT_GE(tracedOutlineCount(), 20u) << "the outlines of sprites in use are kept";
    loads.clear();
    // One more trace gives the cache an occasion to drop the dead entries. The limit allows one
    // entry above the earlier count, for the sprite just traced.
    traceNew();
    EXPECT_LE(tracedOutlineCount(), before + 1);
}

TEST_F(PhysicsTest, AnOutlineTracedAheadOnAThreadIsTheOneTracedInTheStep)
{
    // A collider built from scene data (fromSprite set before it awakes, as a scene load does) traces
    // its vector sprite's outline on a thread; one told to trace after it awoke does so in the step.
    auto collider = [&](const char* name, bool ahead)
    {
        GameObject* object = world.createObject(name);
        // Held inactive while it is put together, so that the collider awakes with its sprite and
        // flag already set.
        object->setActive(false);
        object->addComponent<SpriteRenderer>()->sprite = readSpriteResource("ravlo_silhouette");
        auto* polygon = object->addComponent<PolygonCollider2D>();
        polygon->fromSprite = ahead;
        object->setActive(true);
        // Changes nothing for the collider that was told ahead; the other one learns here, after
        // it awoke, that it should trace.
        polygon->fromSprite = true;
        return polygon;
    };
    PolygonCollider2D* ahead = collider("Object_1", true);
    PolygonCollider2D* onTheSpot = collider("Object_2", false);
    world.step(kFrame);
    ASSERT_FALSE(onTheSpot->pieces().empty());
    // The sizes must agree before the loop indexes both lists. The vertices are then compared
    // exactly, since both ways should run the same computation.
    ASSERT_EQ(ahead->pieces().size(), onTheSpot->pieces().size());
    for (size_t i = 0; i < ahead->pieces().size(); ++i)
        EXPECT_EQ(ahead->pieces()[i].vertices, onTheSpot->pieces()[i].vertices) << "piece " << i;
}

} // namespace
