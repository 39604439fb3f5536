// The frame's draw list as plain data: what is collected, culled and in which order, and where a quad
// lands on screen; no device involved.
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace engine;

namespace
{

/// A world 200 × 100 pixels seen by a camera 1 world unit high per 10 pixels (half-height 5).
class DrawListTest : public ::testing::Test
{
  protected:
    // The camera stands at z -10 on the axis, so the view is centred on the world's origin. With
    // 100 pixels over 10 world units, the 200 pixels across show x from -10 to 10.
    void SetUp() override
    {
        world.setScreen({200, 100});
        GameObject* eye = world.createObject("Main Camera");
        eye->setTag("MainCamera");
        eye->transform().setPosition({0, 0, -10});
        camera = eye->addComponent<Camera>();
        image->width = 100;
        image->height = 50;
        // Four bytes a pixel, all 255: an opaque white picture, so nothing is left out for its own
        // transparency.
        image->rgba.assign(100 * 50 * 4, 255);
    }

    // The pivot (0.5, 0.5) makes `position` the middle of the picture. The renderer is returned so
    // that a test can spoil one property of an object that would otherwise be drawn.
    SpriteRenderer* add(const std::string& name, int order, Vec3 position = {})
    {
        GameObject* object = world.createObject(name);
        object->transform().setPosition(position);
        auto* renderer = object->addComponent<SpriteRenderer>();
        renderer->sprite = spriteFromImage(name, image, {0, 0, 100, 50}, {0.5f, 0.5f});
        renderer->sortingOrder = order;
        return renderer;
    }

    std::vector<std::string> drawnNames()
    {
        std::vector<std::string> names;
        for (const DrawItem& item : drawList(world, *camera))
            names.push_back(item.quad.sprite->name());
        return names;
    }

    World world;
    Camera* camera = nullptr;
    std::shared_ptr<Image> image = std::make_shared<Image>();
};

} // namespace

// The six spoiled objects have order 9, above "top", so one that slipped through would show at the
// end of the list. "away" is centred at x 40, far beyond the view's right edge at 10. "first" and
// "second" share order 0 and keep the order they were created in.
TEST_F(DrawListTest, SortsByOrderThenSceneOrderAndLeavesOutWhatIsNotShown)
{
    add("back", -1, {-3, 0, 0});
    add("first", 0, {-1, 0, 0});
    add("top", 5, {1, 0, 0});
    add("second", 0, {3, 0, 0});
    add("hidden", 9, {5, 0, 0})->gameObject().setActive(false);
    add("off", 9, {6, 0, 0})->setEnabled(false);
    add("clear", 9, {7, 0, 0})->color.a = 0;
    add("away", 9, {40, 0, 0});
    add("empty", 9, {8, 0, 0})->sprite = nullptr;
    add("asleep", 9, {4, 0, 0})->gameObject().setAsleep(true);

    EXPECT_EQ(drawnNames(), (std::vector<std::string>{"back", "first", "second", "top"}));
}

TEST_F(DrawListTest, PlacesAQuadInTheGamesPixelsFromTheTopLeft)
{
    add("picture", 0, {2, 1, 0});
    std::vector<DrawItem> items = drawList(world, *camera);
    ASSERT_EQ(items.size(), 1u);
    // Ten pixels a unit: x is 100 + 2 × 10 = 120 and y is 50 - 1 × 10 = 40, since screen y grows
    // downwards. Corners run from the bottom left, with v 1 at the bottom edge.
    TexturedQuad placed = placeOnScreen(items[0].quad, *camera, 100, nullptr);
    // The picture is 1 × 0.5 world units, centred at (2, 1): 10 × 5 pixels around (120, 40) from the top.
    const Vec2 corners[4] = {{115, 42.5f}, {125, 42.5f}, {125, 37.5f}, {115, 37.5f}};
    const Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(placed.corners[i].x, corners[i].x, 1e-3f) << "corner " << i;
        EXPECT_NEAR(placed.corners[i].y, corners[i].y, 1e-3f) << "corner " << i;
        EXPECT_EQ(placed.uv[i], uv[i]) << "corner " << i;
    }
    EXPECT_EQ(placed.color.a, 255);
}

TEST(Rasterizer, WithoutOneInstalledEveryPictureFailsWithAReason)
{
    // The rasterizer is shared by the whole program. Holding the installed one keeps it alive
    // while none is set, and putting it back leaves later tests as they were.
    std::shared_ptr<const Rasterizer> installed = rasterizer();
    setRasterizer(nullptr);
    std::string error;
    EXPECT_TRUE(rasterizer()->decode("not a picture", error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(rasterizer()->rasteriseSvg("<svg/>", 4, 4, error).empty());
    setRasterizer(installed);
    EXPECT_EQ(rasterizer(), installed);
}

TEST_F(DrawListTest, AClipIsPlacedInTheGamesPixelsAndAQuadWhollyOutsideItIsLeftOut)
{
    add("picture", 0, {2, 1, 0});
    std::vector<DrawItem> items = drawList(world, *camera);
    ASSERT_EQ(items.size(), 1u);
    DrawItem partly = items[0];
    partly.quad.clip = Rect{2.2f, 0, 3, 3}; // the right part of the picture (x 1.5 to 2.5)
    DrawItem outside = items[0];
    // The picture ends at x 2.5, exactly where this clip begins, so the overlap has no width.
    outside.quad.clip = Rect{2.5f, 0, 3, 3}; // touches its right edge only
    DrawItem empty = items[0];
    // A clip without area leaves nothing to draw, even though its point is the picture's centre.
    empty.quad.clip = Rect{2, 1, 0, 0};
    std::vector<DrawItem> clipped{partly, outside, empty};
    cullDrawList(clipped, *camera);
    ASSERT_EQ(clipped.size(), 1u);
    // The clip's top edge is world y 3, so its pixel rectangle starts at 50 - 3 × 10 = 20.
    TexturedQuad placed = placeOnScreen(clipped[0].quad, *camera, 100, nullptr);
    ASSERT_TRUE(placed.clip.has_value());
    // World x 2.2 to 5.2 and y 0 to 3: pixels 122 to 152 across, 20 to 50 from the top.
    EXPECT_EQ(*placed.clip, (PixelRect{122, 20, 30, 30}));
}
