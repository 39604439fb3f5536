// Drawing, sprites, capture and screenshots, read back from the headless off-screen picture.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/headless/ScriptedClock.h"
#include "engine/platform/sdl/PngFile.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageResample.h"
#include "engine/render/Rasterizer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/SurfaceRenderer.h"
#include "engine/render/SvgStretch.h"
#include "engine/services/Clock.h"
#include "engine/services/Gallery.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiImage.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>
#include <unordered_map>

#include <unistd.h>

namespace fs = std::filesystem;
using namespace engine;

namespace
{

// Content root for these tests. loadSprite finds its files beneath the current content root, so
// SetUp points the root here before a test loads a sprite.
const fs::path kFixtureRoot = fs::path(RAVLO_SOURCE_DIR) / "tests" / "fixtures" / "render";

using Rgb = std::array<int, 3>;
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kBlue{0, 0, 255};

// Appends four bytes per pixel with alpha 255, so the result holds width × height × 4 bytes. The
// image comes back const and shared, ready to hand to a Sprite; tests that want to paint on it
// copy it into a new Image first.
std::shared_ptr<const Image> solidImage(int width, int height, Rgb rgb)
{
    auto image = std::make_shared<Image>();
    image->width = width;
    image->height = height;
    for (int i = 0; i < width * height; ++i)
        image->rgba.insert(image->rgba.end(),
                           {static_cast<std::uint8_t>(rgb[0]), static_cast<std::uint8_t>(rgb[1]),
                            static_cast<std::uint8_t>(rgb[2]), 255});
    return image;
}

/// Colour of a pixel, (x, y) from the bottom-left.
Rgb colourAt(const Image& image, int x, int y)
{
    // Image::pixel counts rows from the top while the tests count from the bottom, so the row is
    // turned over: in a 720 pixel high image y 0 reads row 719. There is no range check, so the
    // point has to lie inside the image.
    const std::uint8_t* p = image.pixel(x, image.height - 1 - y);
    return {p[0], p[1], p[2]};
}

// Compares channel by channel, and a difference equal to the tolerance still passes: 128 against
// 125 is near at the default 3, 128 against 124 is not. The slack absorbs rounding from blending
// and scaling; pass 0 for an exact match.
bool near(Rgb a, Rgb b, int tolerance = 3)
{
    for (size_t i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > tolerance)
            return false;
    return true;
}

/// The headless device with its largest texture forced down. It remembers the size of each texture it
/// made and counts the quads of the last frame that are not plain copies (upright, at whole pixels, at
/// their texture's size) and the textures made larger than the limit.
class SmallTextureDevice final : public RenderDevice
{
  public:
    // Keeps a reference to the wrapped device and owns nothing of it, so the window that device
    // belongs to has to outlive this object. RenderTest resets the two in that order.
    SmallTextureDevice(RenderDevice& device, int limit) : device_(device), limit_(limit) {}

    // Starts again at zero with each beginFrame and adds up over the drawQuads calls after it, so
    // a test reads it straight after the frame it asks about. The oversize count below is not
    // reset and covers the life of the device.
    int scaledQuads = 0;
    int oversizeTextures = 0;

    Screen frameSize() const override { return device_.frameSize(); }
    PixelRect viewport() const override { return device_.viewport(); }
    // Reports the forced limit in place of the wrapped device's own. A larger texture would still
    // be made by the wrapped device, which is why makeTexture counts oversize requests instead of
    // relying on a failure.
    int maxTextureSize() const override { return limit_; }
    std::weak_ptr<void> lifetime() const override { return device_.lifetime(); }
    std::string lastError() const override { return device_.lastError(); }
    std::unique_ptr<Texture> makeTexture(const Image& image, TextureAlpha alpha) override
    {
        // The comparison gives a bool that adds 0 or 1: with a limit of 64 a 65 × 10 image counts,
        // a 64 × 64 one does not.
        oversizeTextures += image.width > limit_ || image.height > limit_;
        std::unique_ptr<Texture> texture = device_.makeTexture(image, alpha);
        // Keyed by address and written by assignment, so a new texture that lands at the address
        // of a freed one replaces the old size. Entries of freed textures stay behind, which is
        // harmless as long as no quad names them.
        sizes_[texture.get()] = {image.width, image.height};
        return texture;
    }
    void updateTexture(Texture& texture, const Image& image) override
    {
        // The recorded size is left alone, so plainCopy goes on measuring against the size the
        // texture was made with.
        device_.updateTexture(texture, image);
    }
    void beginFrame(PixelRect game, Color background) override
    {
        scaledQuads = 0;
        device_.beginFrame(game, background);
    }
    void drawQuads(std::span<const TexturedQuad> quads) override
    {
        // Counts before forwarding, while the quads are still as the renderer handed them over.
        // Quads that go through drawAreas are forwarded without being counted.
        for (const TexturedQuad& quad : quads)
            scaledQuads += !plainCopy(quad);
        device_.drawQuads(quads);
    }
    void present() override { device_.present(); }
    /// Every frame is drawn whole, so that each counts all of its quads.
    bool frameKept() const override { return false; }
    bool cutsCleanly(const TexturedQuad& quad) const override { return device_.cutsCleanly(quad); }
    TexturedQuad drawnAs(const TexturedQuad& quad) const override { return device_.drawnAs(quad); }
    void drawAreas(std::span<const PixelRect> areas, Color background,
                   std::span<const TexturedQuad> quads) override
    {
        device_.drawAreas(areas, background, quads);
    }
    void presentAreas(std::span<const PixelRect> areas) override { device_.presentAreas(areas); }
    Image readPixels(PixelRect area) override { return device_.readPixels(area); }

  private:
    // Decides whether a quad puts texels on the screen one to one. The size lookup throws for a
    // texture that did not come from makeTexture, so a quad with an unknown texture stops the test
    // instead of being counted wrongly.
    bool plainCopy(const TexturedQuad& quad) const
    {
        const Screen size = sizes_.at(quad.texture);
        // Corner 0 is the bottom left, 1 the bottom right and 3 the top left, in pixels with y
        // growing downwards. That makes up.y negative for an upright quad and explains the minus
        // sign in the height test below.
        const Vec2 along = quad.corners[1] - quad.corners[0], up = quad.corners[3] - quad.corners[0];
        auto whole = [](float v) { return std::abs(v - std::round(v)) < 0.01f; };
        bool wholePixels = std::all_of(std::begin(quad.corners), std::end(quad.corners),
                                       [&](Vec2 c) { return whole(c.x) && whole(c.y); });
        // The drawn length has to equal the part of the texture the uv range covers. A quad 32
        // pixels wide showing uv 0 to 0.5 of a 64 pixel texture is a copy; showing 0 to 1 of it is
        // scaled. A mirrored quad has a negative length against a positive uv range, so it counts
        // as scaled too.
        return wholePixels && std::abs(along.y) < 0.01f && std::abs(up.x) < 0.01f &&
               std::abs(along.x - (quad.uv[1].x - quad.uv[0].x) * static_cast<float>(size.width)) < 0.01f &&
               std::abs(-up.y - (quad.uv[0].y - quad.uv[3].y) * static_cast<float>(size.height)) < 0.01f;
    }

    RenderDevice& device_;
    int limit_;
    std::unordered_map<const Texture*, Screen> sizes_;
};

// Common fixture: a headless window, a world with a Renderer and a camera at z -10. The tests
// place sprites, call frame() and compare colours at world points. With the camera's half-height
// of 5, a 1280 × 720 screen shows 72 pixels per unit and reaches x ±8.89.
class RenderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setContentRoot(kFixtureRoot);
        open(1280, 720);
    }
    void TearDown() override
    {
        // Goes from user to used: the world owns the Renderer, which draws through smallDevice,
        // which forwards to the window's device. Another order would leave a reference to
        // something already destroyed while the Renderer goes.
        world.reset();
        smallDevice.reset();
        window.reset();
        // The content root is global state, so it is put back for tests that run later in the same
        // process. Tests that point it at a folder of their own rely on this too.
        setContentRoot(RAVLO_SOURCE_DIR);
    }

    /// A world drawn on a headless window; on a SmallTextureDevice when `textureLimit` is not zero.
    void open(int width, int height, int textureLimit = 0)
    {
        // Tests call open again for another screen or a fresh run. The old world and wrapper have
        // to go before the window is replaced, because they still refer to its device. Sprites,
        // renderer and camera pointers from before the call are dead afterwards.
        world.reset();
        smallDevice.reset();
        window = Window::create({.width = width, .height = height, .headless = true});
        ASSERT_NE(window, nullptr);
        world = std::make_unique<World>();
        world->setScreen(window->screen());
        // With a limit of zero the wrapper stays null and the Renderer gets the window's own
        // device, so a test must not read smallDevice counters after such an open.
        if (textureLimit > 0)
            smallDevice = std::make_unique<SmallTextureDevice>(window->renderDevice(), textureLimit);
        // The world owns the Renderer; this pointer is a view of it that lasts until the next
        // world.reset().
        renderer = &world->addSystem(
            std::make_unique<Renderer>(smallDevice ? *smallDevice : window->renderDevice()));
        GameObject* eye = world->createObject("Main Camera");
        eye->setTag("MainCamera");
        // The sprites lie at z 0, ten units in front of the camera. That is why tests pass 10 as
        // the z of screenToWorldPoint when they want a point on the sprite plane.
        eye->transform().setPosition({0, 0, -10});
        camera = eye->addComponent<Camera>();
        // Opaque black, so a pixel no sprite covered reads as kBlack.
        camera->background = {0, 0, 0, 1};
    }

    // The position is set after the object has its parent and goes through setPosition, not
    // setLocalPosition. The returned component belongs to the world, and its object carries the
    // sprite's name.
    SpriteRenderer* addSprite(const std::string& sprite, Vec3 position, int order,
                              GameObject* parent = nullptr)
    {
        GameObject* object = world->createObject(sprite, parent);
        object->transform().setPosition(position);
        auto* made = object->addComponent<SpriteRenderer>();
        made->sprite = loadSprite(sprite);
        made->sortingOrder = order;
        return made;
    }

    /// Draws a frame and returns the colour shown at a world point.
    Rgb drawnAt(Vec2 point, const Image& frame) const
    {
        // Reads from the picture passed in but converts with the camera as it is now, so the
        // camera has to stay put between drawing and reading. At 72 pixels per unit the point
        // (0.25, 0) becomes pixel (658, 360); fractions are cut off.
        Vec3 screen = camera->worldToScreenPoint({point.x, point.y, 0});
        return colourAt(frame, static_cast<int>(screen.x), static_cast<int>(screen.y));
    }

    // Advances the world by a sixtieth of a second, which draws it, and reads the whole screen
    // back. Changes made to components show in the next call, not in an image already returned.
    Image frame()
    {
        world->step(1.0f / 60);
        return renderer->captureScreen();
    }

    /// Draws frames until `done` holds (the worker's pictures have come), then one more; false when
    /// they did not come within a second.
    template <typename Done> bool framesUntil(Done done)
    {
        // 200 rounds with a 5 ms sleep give the second promised above, plus the time spent
        // drawing. The condition is asked again after the extra frame, so it has to hold still and
        // not just flash by.
        for (int i = 0; i < 200 && !done(); ++i)
        {
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        frame();
        return done();
    }

    /// Draws frames until the raster worker has handed back every picture asked of it; the last frame.
    Image frameWhenPrepared()
    {
        // A frame comes first because drawing is what asks the worker for pictures; before it
        // preparing() could be zero simply because nothing was requested.
        Image shown = frame();
        for (int wait = 0; wait < 1000 && renderer->preparing() > 0; ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            shown = frame();
        }
        // Running out of the 1000 waits is reported as a failure here, but the helper still
        // returns a frame, so the caller's own checks run as well.
        EXPECT_EQ(renderer->preparing(), 0);
        return frame();
    }

    // Members are destroyed in reverse order of declaration: world, then smallDevice, then window.
    // That is the same order TearDown uses, so keep the declarations in this sequence. The two raw
    // pointers below point into the world.
    std::unique_ptr<Window> window;
    std::unique_ptr<SmallTextureDevice> smallDevice;
    std::unique_ptr<World> world;
    Renderer* renderer = nullptr;
    Camera* camera = nullptr;
};

} // namespace

TEST_F(RenderTest, HigherSortingOrderDrawsOnTopThenSceneOrder)
{
    struct Case
    {
        int redOrder, blueOrder;
        Rgb expected;
    };
    // The third case has equal orders, where blue wins because it was created later. The last uses
    // a negative order far below the other.
    for (Case c : {Case{2, 1, kRed}, Case{1, 2, kBlue}, Case{-3, -3, kBlue}, Case{5, -10, kRed}})
    {
        SCOPED_TRACE(testing::Message() << "red " << c.redOrder << ", blue " << c.blueOrder);
        SpriteRenderer* red = addSprite("render_red", {0, 0, 0}, c.redOrder);
        SpriteRenderer* blue = addSprite("render_blue", {0.5f, 0, 0}, c.blueOrder);
        Image shown = frame();
        EXPECT_TRUE(near(drawnAt({0.25f, 0}, shown), c.expected));
        EXPECT_TRUE(near(drawnAt({-0.25f, 0}, shown), kRed));
        EXPECT_TRUE(near(drawnAt({0.75f, 0}, shown), kBlue));
        EXPECT_TRUE(near(drawnAt({3, 3}, shown), kBlack));
        // Both sprites go before the next case, otherwise a sprite with a higher order from an
        // earlier case would cover the new pair.
        world->destroy(&red->gameObject());
        world->destroy(&blue->gameObject());
    }
}

TEST_F(RenderTest, ColourAlphaBlendsOverWhatIsBelow)
{
    addSprite("render_blue", {0, 0, 0}, 0);
    SpriteRenderer* veil = addSprite("render_white", {0, 0, 0}, 1);
    // Yellow at half alpha over blue: red and green come to 255 × 0.5, blue to 255 × 0.5 from
    // below, so each channel ends near 128.
    veil->color = {1, 1, 0, 0.5f};
    Image shown = frame();
    EXPECT_TRUE(near(drawnAt({0, 0}, shown), {128, 128, 128}, 4));

    veil->color = {1, 1, 1, 0};
    EXPECT_TRUE(near(drawnAt({0, 0}, frame()), kBlue));
    // A fully transparent sprite is not merely invisible, it produces no quad: one quad remains,
    // the blue one.
    EXPECT_EQ(renderer->quadsDrawn(), 1);
    EXPECT_NEAR(veil->bounds().extents.x, 0.5f, 1e-4f) << "an invisible renderer keeps its bounds";
}

TEST_F(RenderTest, DisabledRenderersAndInactiveObjectsDrawNothing)
{
    GameObject* holder = world->createObject("holder");
    SpriteRenderer* inside = addSprite("render_red", {-2, 0, 0}, 0, holder);
    SpriteRenderer* own = addSprite("render_blue", {2, 0, 0}, 0);
    // The comma operator makes sure the frame is drawn before the quad count is read.
    EXPECT_EQ((frame(), renderer->quadsDrawn()), 2);

    // Two different ways to hide: switching off the parent object, which silences its child, and
    // disabling the component itself. Neither drops the sprite, as the last check shows.
    holder->setActive(false);
    own->setEnabled(false);
    Image shown = frame();
    EXPECT_EQ(renderer->quadsDrawn(), 0);
    EXPECT_TRUE(near(drawnAt({-2, 0}, shown), kBlack));
    EXPECT_TRUE(near(drawnAt({2, 0}, shown), kBlack));
    EXPECT_EQ(inside->spriteName(), "render_red");
}

TEST_F(RenderTest, WithoutACameraOnlyTheClearIsDrawn)
{
    addSprite("render_red", {0, 0, 0}, 0);
    // From here the camera pointer is dead, so the check below reads the centre pixel through
    // colourAt and not through drawnAt, which would ask the camera.
    world->destroy(&camera->gameObject());
    Image shown = frame();
    EXPECT_EQ(renderer->quadsDrawn(), 0);
    EXPECT_TRUE(near(colourAt(shown, 640, 360), kBlack));
}

TEST_F(RenderTest, QuadsFollowRotationScaleAndParents)
{
    // The arrow is 2 × 1 units: red on its left half, blue on its right half.
    SpriteRenderer* arrow = addSprite("render_arrow", {0, 0, 0}, 0);
    Transform& placed = arrow->transform();

    // A positive angle turns counter-clockwise: the red end at -x goes to -y. The arrow's
    // half-height of 0.5 becomes its half-width, so x 0.7 is empty and the extents swap from (1,
    // 0.5) to (0.5, 1).
    placed.setLocalEulerAngles({0, 0, 90});
    Image turned = frame();
    EXPECT_TRUE(near(drawnAt({0, -0.6f}, turned), kRed));
    EXPECT_TRUE(near(drawnAt({0, 0.6f}, turned), kBlue));
    EXPECT_TRUE(near(drawnAt({0.7f, 0}, turned), kBlack));
    Bounds box = arrow->bounds();
    EXPECT_NEAR(box.extents.x, 0.5f, 1e-4f);
    EXPECT_NEAR(box.extents.y, 1.0f, 1e-4f);

    // The rotation is cleared first so that the mirroring is tested alone. A scale of -1 in x
    // swaps the halves, leaving red on the right, and the quad still has to be drawn although its
    // corners run the other way round.
    placed.setLocalRotation({});
    placed.setLocalScale({-1, 1, 1});
    Image mirrored = frame();
    EXPECT_TRUE(near(drawnAt({0.6f, 0}, mirrored), kRed));
    EXPECT_TRUE(near(drawnAt({-0.6f, 0}, mirrored), kBlue));
    placed.setLocalScale({1, 1, 1});

    GameObject* parent = world->createObject("parent");
    // Doubling the parent makes the arrow four units wide around x 1, so it spans -1 to 3: red up
    // to 1, blue from there, nothing at 3.2.
    parent->transform().setLocalScale({2, 1, 1});
    parent->transform().setPosition({1, 1, 0});
    arrow->gameObject().setParent(parent, false);
    // The local position and rotation are zeroed after the parent is set, so whatever placement
    // the arrow ends up with comes from the parent alone.
    placed.setLocalPosition({});
    placed.setLocalRotation({});
    Image stretched = frame();
    EXPECT_TRUE(near(drawnAt({-0.5f, 1}, stretched), kRed));
    EXPECT_TRUE(near(drawnAt({2.5f, 1}, stretched), kBlue));
    EXPECT_TRUE(near(drawnAt({3.2f, 1}, stretched), kBlack));
    EXPECT_NEAR(arrow->bounds().center.x, 1, 1e-4f);
    EXPECT_NEAR(arrow->bounds().extents.x, 2, 1e-4f);
}

TEST_F(RenderTest, ScreenAndWorldPointsRoundTripOnEveryShape)
{
    struct Case
    {
        int width, height;
        float halfWidth;
    };
    // The half-height stays 5 and the half-width follows the aspect: 5 × 4 / 3 = 6.67 and 5 × 16 /
    // 9 = 8.89.
    for (Case c : {Case{1024, 768, 5 * 4.0f / 3}, Case{1920, 1080, 5 * 16.0f / 9}})
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        open(c.width, c.height);
        // The camera is moved off the origin so that a conversion that forgets its position fails.
        // The top right corner then lies at x 2 + 6.67 = 8.67 on the first screen and at y -1 + 5
        // = 4 on both.
        camera->transform().setPosition({2, -1, -10});
        Vec3 corner =
            camera->screenToWorldPoint({static_cast<float>(c.width), static_cast<float>(c.height), 10});
        EXPECT_NEAR(corner.x, 2 + c.halfWidth, 1e-4f);
        EXPECT_NEAR(corner.y, -1 + 5, 1e-4f);
        EXPECT_NEAR(corner.z, 0, 1e-4f);
        // The last point lies at z 1, eleven units from the camera and not ten, which checks that
        // depth survives the round trip as well.
        for (Vec3 point : {Vec3{0, 0, 0}, Vec3{-3.5f, 2.25f, 0}, Vec3{6, -4, 1}})
        {
            Vec3 back = camera->screenToWorldPoint(camera->worldToScreenPoint(point));
            EXPECT_NEAR(back.x, point.x, 1e-3f);
            EXPECT_NEAR(back.y, point.y, 1e-3f);
            EXPECT_NEAR(back.z, point.z, 1e-3f);
        }
        // Ties the camera's arithmetic to what the renderer draws: a sprite has to appear at the
        // pixel worldToScreenPoint names.
        addSprite("render_red", {4, 2, 0}, 0);
        Vec3 expected = camera->worldToScreenPoint({4, 2, 0});
        Image shown = frame();
        EXPECT_TRUE(near(colourAt(shown, static_cast<int>(expected.x), static_cast<int>(expected.y)), kRed));
    }
}

// At 16:9 the view ends at x 8.89 and y -5. A box at 9 with half-size 0.5 begins at 8.5 and counts
// as seen; one at 9.5 begins at 9 and does not. The box at -5.6 tops out at -5.1.
TEST_F(RenderTest, ViewVolumeTestSeesOnlyWhatTheScreenShows)
{
    struct Case
    {
        const char* what;
        Bounds box;
        bool visible;
    };
    const Case cases[] = {
        {"centre", {{0, 0, 0}, {0.5f, 0.5f, 0}}, true},
        {"across the right edge", {{9, 0, 0}, {0.5f, 0.5f, 0}}, true},
        {"beyond the right edge", {{9.5f, 0, 0}, {0.5f, 0.5f, 0}}, false},
        {"below the bottom", {{0, -5.6f, 0}, {0.5f, 0.5f, 0}}, false},
        {"behind the near plane", {{0, 0, -9.8f}, {0.5f, 0.5f, 0}}, false},
        {"beyond the far plane", {{0, 0, 1000}, {0.5f, 0.5f, 0}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(camera->intersectsView(c.box), c.visible) << c.what;

    SpriteRenderer* checker = addSprite("render_red", {9.5f, 0, 0}, 0);
    // The alpha is zero because the test needs the sprite's bounds alone, which stay valid for a
    // renderer that draws nothing.
    checker->color.a = 0;
    EXPECT_FALSE(camera->intersectsView(checker->bounds())) << "16:9 does not reach x 9";
    // At 2520 × 1080 the half-width is 5 × 2520 / 1080 = 11.67, so the box from 9 to 10 is in
    // view. The first checker went with its world, hence the new one.
    open(2520, 1080);
    checker = addSprite("render_red", {9.5f, 0, 0}, 0);
    EXPECT_TRUE(camera->intersectsView(checker->bounds())) << "21:9 shows it";
}

// Capture rectangles count from the bottom left, as colourAt does, and are cut to the screen.
TEST_F(RenderTest, CaptureReadsBackTheDrawnFrameFromTheBottomLeft)
{
    // One unit is 72 px at 1280 × 720; the red square fills the bottom-left 72 × 72 pixels.
    addSprite("render_red", camera->screenToWorldPoint({36, 36, 10}), 0);
    // One step is enough for the captures below: each reads part of the same finished frame.
    world->step(1.0f / 60);
    Image corner = renderer->capture({0, 0, 72, 72});
    ASSERT_EQ(corner.width, 72);
    ASSERT_EQ(corner.height, 72);
    for (auto [x, y] : {std::pair{0, 0}, {71, 71}, {0, 71}, {71, 0}, {36, 36}})
        EXPECT_TRUE(near(colourAt(corner, x, y), kRed)) << x << "," << y;

    // The rectangle runs from -20 to 80 and is cut at zero, leaving 80 pixels each way. Its origin
    // is then the screen corner, so (75, 75) lies just past the 72 pixel red square.
    Image wider = renderer->capture({-20, -20, 100, 100});
    EXPECT_EQ(wider.width, 80) << "clamped to the screen";
    EXPECT_EQ(wider.height, 80);
    EXPECT_TRUE(near(colourAt(wider, 75, 75), kBlack));
    // Starts to the right of the 1280 pixel screen, so nothing is left after clamping and the
    // image is empty, not an error.
    EXPECT_TRUE(renderer->capture({1300, 0, 50, 50}).empty());
    Image whole = renderer->captureScreen();
    EXPECT_EQ(whole.width, 1280);
    EXPECT_EQ(whole.height, 720);
}

TEST_F(RenderTest, VectorSpritesKeepTheirWorldSizeOnEveryScreen)
{
    struct Case
    {
        int height;
        float orthographicSize;
    };
    // Pixels per unit are height / (2 × half-height): 72, 108 and 480. The two-unit arrow should
    // therefore cover 144, 216 and 960 pixels.
    for (Case c : {Case{720, 5}, Case{1080, 5}, Case{720, 0.75f}})
    {
        SCOPED_TRACE(testing::Message() << c.height << " px, half-height " << c.orthographicSize);
        open(c.height * 16 / 9, c.height);
        camera->orthographicSize = c.orthographicSize;
        SpriteRenderer* arrow = addSprite("render_arrow", {0, 0, 0}, 0);
        EXPECT_NEAR(arrow->bounds().size().x, 2, 1e-4f);
        // The source stays at 200 pixels whatever size is rasterised, since world size is worked
        // out from it.
        EXPECT_EQ(arrow->sprite->sourceImage().width, 200);
        Image shown = frame();
        float unit = static_cast<float>(c.height) / (2 * c.orthographicSize);
        EXPECT_FLOAT_EQ(renderer->pixelsPerUnit(), unit);
        // Counts every non-black pixel in the middle row, where the arrow is the sole thing drawn.
        // Two pixels of slack allow for its soft ends.
        int row = shown.height / 2, drawn = 0;
        for (int x = 0; x < shown.width; ++x)
            drawn += colourAt(shown, x, row) != kBlack;
        EXPECT_NEAR(drawn, 2 * unit, 2);
    }
}

TEST_F(RenderTest, VectorSpritesAreRasterisedForTheScreenNotStretched)
{
    // A stripe 0.6 source pixels wide: at source size it only tints one pixel; rasterised for 480 px
    // per unit (4.8 screen pixels per source pixel) it is almost 3 pixels of pure green.
    camera->orthographicSize = 0.75f;
    addSprite("render_stripe", {0, 0, 0}, 0);
    Image shown = frame();
    int green = 0;
    for (int x = 0; x < shown.width; ++x)
        green += near(colourAt(shown, x, shown.height / 2), {0, 255, 0}, 60);
    EXPECT_GE(green, 2);
}

TEST_F(RenderTest, VectorSpritesDrawnLargerThanTheirSizeAreRasterisedForTheirScreenSize)
{
    // The one-unit stripe sprite stretched to 8 units at 72 px per unit: rasterised for its world size
    // the stripe is under half a pixel and stretching only smears a pale tint; rasterised for its
    // screen size it shows about 3.5 pixels of pure green. A second, small drawing of the same sprite
    // in the same frame shares the large picture.
    // A picture this large comes from the raster worker: a quarter-scale stand-in shows until then.
    SpriteRenderer* large = addSprite("render_stripe", {0, 0, 0}, 0);
    // 8 units at 72 pixels make the picture 576 pixels wide, 5.76 per source pixel, so the stripe
    // is 0.6 × 5.76 = 3.46 pixels. At world size it would be 0.43.
    large->gameObject().transform().setLocalScale({8, 8, 1});
    addSprite("render_stripe", {7, 3, 0}, 1);
    // Both sprites have to be drawn at once, even while the large picture is still with the
    // worker; quadsDrawn must not drop to one.
    frame();
    EXPECT_EQ(renderer->quadsDrawn(), 2);
    Image shown = frameWhenPrepared();
    int green = 0;
    for (int x = 0; x < shown.width / 2 + 200; ++x)
        green += near(colourAt(shown, x, shown.height / 2), {0, 255, 0}, 60);
    EXPECT_GE(green, 3);
    // The small sprite spans x 6.5 to 7.5, so 6.8 hits its red ground left of the stripe, now
    // drawn from the large shared picture.
    EXPECT_TRUE(near(drawnAt({6.8f, 3}, shown), kRed));
}

TEST_F(RenderTest, PicturesDrawnAtAnotherSizeAreRasterisedAtTheSizeTheyAreShown)
{
    // The stripe sprite (1 × 1 unit) drawn 2.5 units wide: once it has kept that size for a frame the
    // worker rasterises its SVG at the drawn size, which is then copied as it is, not its square
    // texture stretched. No frame rasterises it on the spot: until the worker's picture is back the
    // texture is drawn stretched.
    SpriteRenderer* stripe = addSprite("render_stripe", {0, 0, 0}, 0);
    // At 72 pixels per unit the picture is shown 180 × 72, starting at pixel (550, 324) on the
    // 1280 × 720 screen.
    stripe->transform().setLocalScale({2.5f, 1, 1});
    Image stretched = frame();
    EXPECT_EQ(renderer->quadsDrawn(), 1) << "the first frame draws the texture stretched";
    EXPECT_EQ(frame().rgba, stretched.rgba) << "the second frame asks the worker and draws it stretched";
    Image shown = frameWhenPrepared();
    const int unit = static_cast<int>(std::lround(renderer->pixelsPerUnit()));
    const int w = static_cast<int>(std::lround(2.5f * static_cast<float>(unit))), h = unit;
    std::string error;
    // The reference is rasterised here directly, without the renderer, from the same SVG with its
    // root set to the drawn size. Matching it shows that the worker's picture reaches the screen
    // unscaled.
    Image expected = rasterizer()->rasteriseSvg(svgStretchedTo(stripe->sprite->svgText(), w, h), w, h, error);
    ASSERT_FALSE(expected.empty()) << error;
    const int left = (shown.width - w) / 2, top = (shown.height - h) / 2;
    // Counts differing colour channels, not pixels, and lets differences of up to 2 pass. Both
    // images are read from the top, so the rows need no turning over.
    auto differing = [&](const Image& frameImage)
    {
        int count = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                for (int c = 0; c < 3; ++c)
                    count += std::abs(frameImage.pixel(left + x, top + y)[c] - expected.pixel(x, y)[c]) > 2;
        return count;
    };
    EXPECT_EQ(differing(shown), 0);
    // Proves that the comparison above can fail: if the stretched texture matched as well, the
    // zero count would say nothing.
    EXPECT_GT(differing(stretched), 0) << "the stretched texture is not the same picture";
}

TEST_F(RenderTest, APagePreparedAheadDrawsItsPicturesAtTheirSizeFromItsFirstFrame)
{
    // A page not shown yet (an inactive screen canvas) with a backdrop stretched over the screen, a
    // picture at another size, a flash still clear, a sign shown only later (an inactive child made
    // ahead on its own) and a photo (a pixel picture) at another size, as the photo page. Made ahead at
    // the sizes it will draw them at, its first frame with the flash and the sign showing copies all
    // five as they are; opened without that, it draws them scaled until the worker and the resampling
    // have made them, and then shows what the prepared page shows from the start.
    auto openPage = [&](bool ahead)
    {
        // The limit of 4096 is larger than the pictures on this page need, so it causes no tiling.
        // The wrapper is wanted for its scaledQuads count.
        open(1280, 720, 4096);
        frame();
        // As in the scene files: the canvas gets its RectTransform only when it is laid out.
        GameObject* page = world->createObject("page");
        // Inactive before it has any pictures, so no frame can draw the page and make its pictures
        // by the ordinary way before the test asks for them.
        page->setActive(false);
        page->addComponent<Canvas>();
        auto picture = [&](const char* sprite, Vec2 anchorMin, Vec2 anchorMax, Vec2 size)
        {
            GameObject* object = world->createObject(sprite, page);
            auto* rect = object->addComponent<RectTransform>();
            rect->setAnchorMin(anchorMin);
            rect->setAnchorMax(anchorMax);
            rect->setSizeDelta(size);
            auto* image = object->addComponent<UiImage>();
            image->sprite = loadSprite(sprite);
            return image;
        };
        // Anchors at opposite corners with no size added stretch the picture over its parent. The
        // flash below uses the same anchors with -60, which makes it 60 smaller each way, while
        // equal anchors make the size absolute.
        picture("render_white", {0, 0}, {1, 1}, {0, 0});
        picture("render_stripe", {0.5f, 0.5f}, {0.5f, 0.5f}, {990, 606});
        UiImage* flash = picture("render_blue", {0, 0}, {1, 1}, {-60, -60});
        flash->color.a = 0;
        UiImage* sign = picture("render_red", {0.5f, 0.5f}, {0.5f, 0.5f}, {300, 300});
        sign->gameObject().setActive(false);
        GameObject* photo = world->createObject("photo", page);
        photo->addComponent<RectTransform>()->setSizeDelta({480, 270});
        auto image = std::make_shared<Image>(*solidImage(160, 90, kBlack));
        // Fills one channel per pixel, chosen by 9 pixel columns and 4 pixel rows, so scaling
        // changes the pixels visibly. The largest sum, 60 + 159 + 89 = 308, wraps to 52, which
        // does no harm since both pages build the same pattern.
        for (int y = 0; y < image->height; ++y)
            for (int x = 0; x < image->width; ++x)
                image->pixel(x, y)[(x / 9 + y / 4) % 3] = static_cast<std::uint8_t>(60 + x + y);
        photo->addComponent<UiImage>()->sprite =
            std::make_shared<Sprite>("photo", image, Rect{0, 0, 160, 90}, Vec2{0, 0}, Sprite::kPixelsPerUnit);
        if (ahead)
        {
            renderer->prepareDrawn(*world, *page);
            // The sign is inactive within the page, so it is handed over by itself. With it four
            // vector pictures are waiting: backdrop, stripe, flash and sign. The photo is a pixel
            // picture and goes through resampling instead.
            renderer->prepareDrawn(*world, sign->gameObject());
            EXPECT_EQ(renderer->preparingDrawn(), 4) << "the vector pictures go to the worker";
            // Both waits are needed before the page is shown: one for the raster worker, with a
            // ten second limit, the other for the photo's resampling.
            renderer->finishPreparing(std::chrono::seconds(10));
            renderer->finishResampling();
            EXPECT_EQ(renderer->preparingDrawn(), 0);
        }
        // The page, the flash's alpha and the sign are switched on together, so the next frame is
        // the first to draw these five pictures.
        page->setActive(true);
        flash->color.a = 0.5f;
        sign->gameObject().setActive(true);
    };
    openPage(true);
    Image prepared = frame();
    EXPECT_EQ(renderer->quadsDrawn(), 5);
    EXPECT_EQ(smallDevice->scaledQuads, 0);

    openPage(false);
    frame();
    EXPECT_EQ(smallDevice->scaledQuads, 5);
    // A second frame at the same size is what sends the requests off; the waits after it would
    // otherwise have nothing to wait for.
    frame();
    renderer->finishResampling();
    Image settled = frameWhenPrepared();
    EXPECT_EQ(smallDevice->scaledQuads, 0);
    // Exact equality is meant: the page prepared ahead and the one that caught up must end on the
    // same bytes.
    EXPECT_EQ(settled.rgba, prepared.rgba);
}

TEST_F(RenderTest, PicturesLargerThanATextureAreDrawnFromTilesCopiedAsTheyAre)
{
    // The same frame drawn on the plain device and on one whose textures are at most 64 pixels: a
    // 3 × 1 unit picture at its size (216 × 72) a fraction of a pixel off whole pixels and half off the left
    // edge, the same stretched (a picture made for its drawn size), stretched large (the worker's picture,
    // 1296 × 432) and a pixel picture stretched over part of the screen, then replaced. Each draws the same
    // pixels from its tiles, and every tile is a plain copy.
    auto settle = [&]
    {
        // Two frames before looking at preparing(): a drawn size has to hold for a frame before
        // the worker is asked, so after a single frame the count could still be zero.
        frame();
        frame();
        for (int wait = 0; wait < 1000 && renderer->preparing() > 0; ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            frame();
        }
        return frame();
    };
    auto draw = [&](int textureLimit)
    {
        open(1280, 720, textureLimit);
        // The centre falls at -611.712 pixels from the middle, so the edges are between pixels.
        // The left edge is at x -9.996 while the screen ends at -8.89, so some tiles are cut and
        // some lie outside altogether.
        addSprite("render_tiles", {-8.496f, 3.504f, 0}, 0);
        addSprite("render_tiles", {2, 3.5f, 0}, 1)->transform().setLocalScale({2.5f, 1, 1});
        addSprite("render_tiles", {0, -1.5f, 0}, 2)->transform().setLocalScale({6, 6, 1});
        GameObject* surface = world->createObject("photo");
        surface->transform().setPosition({5, -3, 0});
        // 6 × 3 units are 432 × 216 pixels for a 150 × 80 picture, so it is resampled before it is
        // cut into tiles.
        surface->transform().setLocalScale({6, 3, 1});
        auto* backdrop = surface->addComponent<SurfaceRenderer>();
        backdrop->sortingOrder = 3;
        // The shift moves the pattern on by one colour channel, which makes the replacement differ
        // from the first picture while its size stays the same. Sums above 255 wrap round, equally
        // on both devices.
        auto picture = [](int width, int height, int shift)
        {
            auto image = std::make_shared<Image>(*solidImage(width, height, kBlack));
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image->pixel(x, y)[(x / 7 + y / 5 + shift) % 3] = static_cast<std::uint8_t>(40 + x + y);
            return image;
        };
        auto live = std::make_shared<Sprite>("live", picture(150, 80, 0), Rect{0, 0, 150, 80},
                                             Vec2{0.5f, 0.5f}, Sprite::kPixelsPerUnit);
        backdrop->setPicture(live);
        // The first picture has to be settled and read back before replaceImage, since the
        // comparison at the end wants one frame from each.
        std::vector<Image> frames{settle()};
        live->replaceImage(picture(150, 80, 1));
        frames.push_back(settle());
        return frames;
    };
    // The plain run comes first: draw reopens the window, and the counters checked below belong to
    // the wrapper of the last run. The frames are copies, so they outlive the window they came
    // from.
    const std::vector<Image> whole = draw(0);
    const std::vector<Image> tiled = draw(64);
    EXPECT_EQ(smallDevice->oversizeTextures, 0);
    EXPECT_EQ(smallDevice->scaledQuads, 0);
    for (size_t i = 0; i < whole.size(); ++i)
    {
        ASSERT_EQ(whole[i].rgba.size(), tiled[i].rgba.size());
        int differing = 0;
        // With tiles of at most 64 pixels the 216 × 72 picture needs at least 4 × 2 of them. A
        // seam or a tile off by a pixel would show here as differing bytes.
        for (size_t b = 0; b < whole[i].rgba.size(); ++b)
            differing += std::abs(whole[i].rgba[b] - tiled[i].rgba[b]) > 2;
        EXPECT_EQ(differing, 0) << "frame " << i;
    }
    // Without this check a replacement that was ignored on both devices would pass unnoticed.
    EXPECT_NE(whole[0].rgba, whole[1].rgba) << "the replaced pixel picture shows";
}

TEST_F(RenderTest, ATextureDrawnOnlyAtAnotherSizeGoesAndComesBackWithTheSamePixels)
{
    SpriteRenderer* stripe = addSprite("render_stripe", {0, 0, 0}, 0);
    const Image asItIs = frame();
    stripe->transform().setLocalScale({2.5f, 1, 1});
    // Waits until the renderer holds one picture made for the drawn size. From then on the
    // sprite's ordinary texture is not needed, and the check below expects it gone.
    ASSERT_TRUE(framesUntil([&] { return renderer->held(*stripe->sprite).drawnSizes == 1; }));
    EXPECT_FALSE(renderer->held(*stripe->sprite).texture) << "only its picture for the drawn size is drawn";

    stripe->transform().setLocalScale({1, 1, 1});
    // Back at its own size the sprite needs its texture again. Waiting for preparing() to reach
    // zero as well keeps a half-finished request out of the comparison.
    ASSERT_TRUE(
        framesUntil([&] { return renderer->preparing() == 0 && renderer->held(*stripe->sprite).texture; }));
    const Image again = frame();
    int differing = 0;
    for (size_t i = 0; i < asItIs.rgba.size(); ++i)
        differing += std::abs(asItIs.rgba[i] - again.rgba[i]) > 2;
    EXPECT_EQ(differing, 0);
}

TEST_F(RenderTest, PicturesForDrawnSizesGoWithTheirSceneAndLetGoSpritesWaitToBeAsked)
{
    // Scene "Wide" draws the stripe stretched; scene "Plain" draws only the white square, stretched.
    // The picture for the stripe's drawn size goes with "Wide".
    SpriteRef stripe = loadSprite("render_stripe"), white = loadSprite("render_white");
    // The camera is created outside the scenes and has to survive the load, or nothing would be
    // drawn in the new one.
    camera->gameObject().dontDestroyOnLoad();
    world->setBuildOrder({"Wide", "Plain"});
    // Stands in for scene files: the world calls it with a scene name, and it builds the white
    // square in both scenes but the stripe in one. The square is stretched just in the second, so
    // its picture for a drawn size is that scene's own.
    world->setSceneBuilder(
        [&](World& built, const std::string& name)
        {
            if (name == "Wide")
            {
                auto* shown = built.createObject("stripe")->addComponent<SpriteRenderer>();
                shown->sprite = stripe;
                shown->transform().setLocalScale({2.5f, 1, 1});
            }
            auto* other = built.createObject("white")->addComponent<SpriteRenderer>();
            other->sprite = white;
            other->transform().setPosition({0, 2, 0});
            if (name == "Plain")
                other->transform().setLocalScale({2.5f, 1, 1});
            return true;
        });
    ASSERT_TRUE(world->loadSceneNow("Wide"));
    ASSERT_TRUE(framesUntil([&] { return renderer->held(*stripe).drawnSizes == 1; }));
    // loadScene is a request, unlike loadSceneNow above, so two frames are run for the change to
    // happen before the stripe's picture is checked.
    world->loadScene("Plain");
    frame();
    frame();
    EXPECT_EQ(renderer->held(*stripe).drawnSizes, 0) << "went with the scene that drew it";
    EXPECT_TRUE(framesUntil([&] { return renderer->held(*white).drawnSizes == 1; }))
        << "the new scene's own are made";

    // A sprite let go is left out of scene preloads until it is drawn or asked for by name.
    SpriteRef red = loadSprite("render_red");
    renderer->prepare(*world, {red});
    ASSERT_TRUE(framesUntil([&] { return renderer->held(*red).texture; }));
    // Drops the texture while the sprite itself is still held by the test, which leaves the
    // renderer knowing that it was let go.
    renderer->letGo(*red);
    EXPECT_FALSE(renderer->held(*red).texture);
    // The list is given as a function for the renderer to call later. Two frames give it the
    // chance, and nothing may be queued, because the one sprite on the list was let go.
    renderer->prepareLater(*world, [&] { return std::vector<SpriteRef>{red}; });
    frame();
    frame();
    EXPECT_EQ(renderer->preparing(), 0);
    EXPECT_FALSE(renderer->held(*red).texture);
    // Naming the sprite in prepare ends its exclusion: the request counts at once, before a frame
    // is drawn.
    renderer->prepare(*world, {red});
    EXPECT_EQ(renderer->preparing(), 1);
}

TEST_F(RenderTest, APictureTurnedTheSameWayAgainLooksTheSame)
{
    // Turned once on the spot, then from the picture kept turned; faded, then turned another way.
    SpriteRenderer* arrow = addSprite("render_arrow", {0, 0, 0}, 0);
    // With a turn of 33 degrees the point (0.8, 0.5) lies 0.94 along the arrow and almost on its
    // axis, well within the blue half; its opposite lies in the red half.
    arrow->transform().setLocalEulerAngles({0, 0, 33});
    arrow->transform().setLocalScale({1.5f, 1.5f, 1});
    const Image onTheSpot = frame();
    auto differing = [&](const Image& a, const Image& b)
    {
        int count = 0;
        for (size_t i = 0; i < a.rgba.size(); ++i)
            count += std::abs(a.rgba[i] - b.rgba[i]) > 8;
        return count;
    };
    const Image kept = frame();
    // The first frame draws the turn directly and the second from the kept copy, so a small
    // rounding difference of up to 8 is let through here. Later comparisons are against the kept
    // copy and exact.
    EXPECT_EQ(differing(onTheSpot, kept), 0) << "the same pixels";
    EXPECT_TRUE(near(drawnAt({-0.8f, -0.5f}, kept), kRed));
    EXPECT_TRUE(near(drawnAt({0.8f, 0.5f}, kept), kBlue));
    arrow->color = {1, 1, 1, 0.5f};
    EXPECT_TRUE(near(drawnAt({0.8f, 0.5f}, frame()), {0, 0, 128}, 4)) << "the kept picture fades too";
    arrow->transform().setLocalEulerAngles({0, 0, -60});
    arrow->color = {1, 1, 1, 1};
    frame();
    const Image turnedAgain = frame();
    // Turned by -60 degrees, (0.5, -0.9) lies 1.03 along the arrow, while (0.8, 0.5) is now 0.94
    // off its axis, outside the half-height of 0.75.
    EXPECT_TRUE(near(drawnAt({0.5f, -0.9f}, turnedAgain), kBlue));
    EXPECT_TRUE(near(drawnAt({0.8f, 0.5f}, turnedAgain), kBlack));

    // Swayed back, from a kept turn; then after enough other turns that the first one was let go (each
    // swayed back to as well: turns passed through only once go before those that came back).
    arrow->transform().setLocalEulerAngles({0, 0, 33});
    EXPECT_EQ(frame().rgba, kept.rgba) << "back to the first turn";
    // 360 frames with 240 different turns, from 40 to 159.5 degrees, none of them 33. Each whole
    // angle is drawn, left for half a degree and drawn again, so the store fills with turns that
    // came back.
    for (int step = 0; step < 120; ++step)
        for (float sway : {0.0f, 0.5f, 0.0f})
        {
            arrow->transform().setLocalEulerAngles({0, 0, 40 + static_cast<float>(step) + sway});
            frame();
        }
    arrow->transform().setLocalEulerAngles({0, 0, 33});
    EXPECT_EQ(frame().rgba, kept.rgba) << "turned anew after many other turns";
}

TEST(ImageResample, ColumnsAndRowsMixTheirTwoNearestSourcePixels)
{
    // Red and blue side by side, half transparent at the right: four columns sample at 0, 0.25, 0.75
    // and 1 of the way across; two rows give the same row twice.
    Image source;
    source.width = 2;
    source.height = 1;
    source.rgba = {255, 0, 0, 255, 0, 0, 255, 127};
    Image wide = resampled(source, 4, 2);
    const std::vector<std::array<int, 4>> expected = {
        {255, 0, 0, 255}, {191, 0, 63, 223}, {63, 0, 191, 159}, {0, 0, 255, 127}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(wide.pixel(x, y)[c], expected[static_cast<size_t>(x)][static_cast<size_t>(c)], 1)
                    << x << "," << y << " channel " << c;
    EXPECT_EQ(resampled(wide, 4, 2).rgba, wide.rgba) << "the same size is the same picture";
    // Shrinks in width and grows in height at once. A single colour has to come through exactly,
    // with no tolerance, right up to the last pixel, and the result has to stay opaque.
    Image flat = resampled(*solidImage(7, 5, {10, 200, 30}), 3, 11);
    EXPECT_TRUE(isOpaque(flat));
    EXPECT_TRUE(near({flat.pixel(2, 10)[0], flat.pixel(2, 10)[1], flat.pixel(2, 10)[2]}, {10, 200, 30}, 0));
}

// The new size, view box and aspect setting go in front, and the old ones are cut out, leaving
// their blanks behind. Other attributes, the prolog and the content stay, and stroke-width is not
// mistaken for width.
TEST(SvgStretch, TheRootTakesTheNewSizeAndStretchesItsViewBox)
{
    struct Case
    {
        const char* svg;
        const char* expected;
    };
    // Without a viewBox one is built from width and height, where 10px counts as 10. A width in
    // percent gives no size to build it from, and text without an svg root has nothing to stretch;
    // both return an empty string.
    const Case cases[] = {
        {R"(<svg xmlns="x" viewBox="0 0 10 20" width="10" height="20"><rect stroke-width="3"/></svg>)",
         R"(<svg width="30" height="5" viewBox="0 0 10 20" preserveAspectRatio="none" xmlns="x"   )"
         R"(><rect stroke-width="3"/></svg>)"},
        {"<?xml version='1.0'?>\n<svg width='10px'\n height='20' preserveAspectRatio='xMidYMid'><g/></svg>",
         "<?xml version='1.0'?>\n<svg width=\"30\" height=\"5\" viewBox=\"0 0 10 20\" "
         "preserveAspectRatio=\"none\" \n  ><g/></svg>"},
        {R"(<svg width="50%" height="20"><g/></svg>)", ""},
        {"<g/>", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.svg);
        EXPECT_EQ(svgStretchedTo(c.svg, 30, 5), c.expected);
    }
}

TEST_F(RenderTest, LargePicturesKeptByAnEarlierRunShowWholeFromTheFirstFrame)
{
    const fs::path folder = fs::temp_directory_path() / ("ravlo_render_kept_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    // Plays a fresh start of the program: new window, world and renderer, and just the first frame
    // returned. The folder is set before the sprite exists, so the first request for the picture
    // can already look there.
    auto firstRun = [&](bool keep, int textureLimit = 0)
    {
        open(1280, 720, textureLimit);
        if (keep)
            renderer->keepPicturesIn(folder);
        addSprite("render_stripe", {0, 0, 0}, 0)->gameObject().transform().setLocalScale({8, 8, 1});
        return frame();
    };
    Image standIn = firstRun(true);
    for (int wait = 0; wait < 1000 && renderer->preparing() > 0; ++wait)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }
    Image whole = frame();
    // If the first frame already showed the finished picture, the later checks could not tell a
    // kept picture from one freshly made.
    ASSERT_NE(standIn.rgba, whole.rgba) << "the first frame of the first run shows the stand-in";
    // Takes the first file with the .pixels extension. The error_code form makes a folder that
    // does not exist yet look empty instead of throwing, which the polling below depends on.
    auto keptFile = [&]
    {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec))
            if (entry.path().extension() == ".pixels")
                return entry.path();
        return fs::path();
    };
    // The file may appear later than the picture on the screen, so it is waited for separately.
    for (int wait = 0; wait < 1000 && keptFile().empty(); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const fs::path kept = keptFile();
    ASSERT_FALSE(kept.empty());

    EXPECT_EQ(firstRun(true).rgba, whole.rgba) << "the next run draws the kept picture at once";
    // Makes the reference for tiles without the folder, so that the run after it is compared with
    // a picture the worker made under the same limit of 256.
    firstRun(false, 256);
    const Image tiledWhole = frameWhenPrepared();
    EXPECT_EQ(firstRun(true, 256).rgba, tiledWhole.rgba)
        << "in tiles where it is larger than a texture may be";
    EXPECT_EQ(firstRun(false).rgba, standIn.rgba) << "without the folder it starts from the stand-in";
    {
        // Four bytes in the middle are overwritten and the file keeps its length, so the damage
        // has to be noticed from the content. The inner block closes the stream, and so writes the
        // bytes out, before the next run opens the file.
        std::fstream bytes(kept, std::ios::in | std::ios::out | std::ios::binary);
        bytes.seekp(static_cast<std::streamoff>(fs::file_size(kept) / 2));
        bytes.write("\x01\x02\x03\x04", 4);
    }
    log::Capture capture;
    EXPECT_EQ(firstRun(true).rgba, standIn.rgba) << "a damaged picture is not shown";
    EXPECT_EQ(capture.count("kept picture " + kept.string() + " is damaged"), 1);
    // Continues the world the last firstRun opened: the worker is asked as if nothing had been
    // kept, and the same picture comes back.
    EXPECT_EQ(frameWhenPrepared().rgba, whole.rgba) << "it is made again";
    fs::remove_all(folder);
}

TEST_F(RenderTest, PicturesWrittenIntoTheirTextureShowAsUploadedOnes)
{
    // Each picture, plain and faded over blue, drawn once from a texture it was uploaded to and once
    // from one it was written into; a writer that fails makes no texture.
    RenderDevice& device = window->renderDevice();
    // Colours change with x and y so that a swapped row or channel would show. With alpha, values
    // run from 60 to 60 + 23 × 8 = 244, so no pixel of that version is fully opaque.
    auto pattern = [](bool opaque)
    {
        Image image;
        image.width = 24;
        image.height = 16;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                image.rgba.insert(image.rgba.end(), {static_cast<std::uint8_t>(x * 10), 40,
                                                     static_cast<std::uint8_t>(250 - y * 15),
                                                     static_cast<std::uint8_t>(opaque ? 255 : 60 + x * 8)});
        return image;
    };
    // Draws the texture twice side by side, plain at x 0 to 24 and at half alpha at 24 to 48. The
    // empty list picks the first position. Blue beneath makes a wrong alpha visible.
    auto shown = [&](const Texture* texture)
    {
        std::vector<TexturedQuad> quads;
        for (Color8 color : {Color8{}, Color8{255, 255, 255, 128}})
        {
            const float x0 = quads.empty() ? 0 : 24;
            quads.push_back({texture,
                             {{x0, 16}, {x0 + 24, 16}, {x0 + 24, 0}, {x0, 0}},
                             {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                             color,
                             {}});
        }
        device.beginFrame({0, 0, 1280, 720}, {0, 0, 1, 1});
        device.drawQuads(quads);
        return device.readPixels({0, 0, 48, 16});
    };
    struct Case
    {
        const char* what;
        bool opaque;
        TextureAlpha alpha;
    };
    // Opaque and Keep state what the picture is; Detect leaves it to the device. Each is tried
    // with a picture that fits it.
    const Case cases[] = {{"opaque", true, TextureAlpha::Opaque},
                          {"with alpha", false, TextureAlpha::Keep},
                          {"opaque, found out", true, TextureAlpha::Detect},
                          {"with alpha, found out", false, TextureAlpha::Detect}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Image image = pattern(c.opaque);
        std::unique_ptr<Texture> uploaded = device.makeTexture(image, c.alpha);
        std::unique_ptr<Texture> written =
            device.makeTextureWritten(image.width, image.height, c.alpha,
                                      [&](std::span<std::uint8_t> rgba)
                                      {
                                          // The writer gets the whole picture as one span of width
                                          // × height × 4 bytes and must fill it, returning true
                                          // when it has.
                                          EXPECT_EQ(rgba.size(), image.rgba.size());
                                          std::copy(image.rgba.begin(), image.rgba.end(), rgba.begin());
                                          return true;
                                      });
        ASSERT_NE(uploaded, nullptr);
        ASSERT_NE(written, nullptr);
        const Image expected = shown(uploaded.get());
        // Two failed readings would both be empty and compare equal, so the reference is checked
        // first.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(shown(written.get()).rgba, expected.rgba);
        EXPECT_EQ(device.makeTextureWritten(image.width, image.height, c.alpha,
                                            [](std::span<std::uint8_t>) { return false; }),
                  nullptr);
    }
}

TEST_F(RenderTest, SixtySpritesDrawInOneFrame)
{
    // Twelve columns 1.4 apart and five rows 2 apart, wider than the one-unit sprites, so none
    // overlap and the mixed sorting orders cannot hide one. Sprite 0 is blue at (-8, -4) and
    // sprite 1 red beside it.
    for (int i = 0; i < 60; ++i)
        addSprite(i % 2 ? "render_red" : "render_blue",
                  {-8.0f + static_cast<float>(i % 12) * 1.4f, -4.0f + static_cast<float>(i / 12) * 2.0f, 0},
                  i % 5);
    Image shown = frame();
    EXPECT_EQ(renderer->quadsDrawn(), 60);
    EXPECT_TRUE(near(drawnAt({-8, -4}, shown), kBlue));
    EXPECT_TRUE(near(drawnAt({-8 + 1.4f, -4}, shown), kRed));
}

TEST_F(RenderTest, OpaquePicturesReplaceWhatIsBelowAndBlendWhenFadedOrTransparent)
{
    // Each case is a 16 × 16 picture drawn in its own cell over blue; the same opaque texture is drawn
    // plain, faded and plain again in one frame.
    RenderDevice& device = window->renderDevice();
    auto picture = [](std::uint8_t alpha)
    {
        Image image = *solidImage(16, 16, kRed);
        // Starts at byte 3 and steps by four, touching the alpha of each pixel and leaving the
        // colour as it was.
        for (size_t i = 3; i < image.rgba.size(); i += 4)
            image.rgba[i] = alpha;
        return image;
    };
    std::unique_ptr<Texture> opaque = device.makeTexture(picture(255), TextureAlpha::Detect);
    std::unique_ptr<Texture> halfSeen = device.makeTexture(picture(128), TextureAlpha::Detect);
    struct Case
    {
        const Texture* texture;
        Color8 color;
        Rgb expected;
    };
    // Half alpha gives 255 × 128 / 255 = 128 red and 127 blue. The plain case after the faded one
    // shows that fading does not stick to the texture. The tint without red turns pure red black,
    // still covering the blue.
    const Case cases[] = {{opaque.get(), {}, kRed},
                          {opaque.get(), {255, 255, 255, 128}, {128, 0, 127}},
                          {opaque.get(), {}, kRed},
                          {opaque.get(), {0, 255, 255, 255}, kBlack},
                          {halfSeen.get(), {}, {128, 0, 127}}};
    std::vector<TexturedQuad> quads;
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
    {
        float x0 = 16.0f * static_cast<float>(i), x1 = x0 + 16;
        quads.push_back({cases[i].texture,
                         {{x0, 16}, {x1, 16}, {x1, 0}, {x0, 0}},
                         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                         cases[i].color,
                         {}});
    }
    device.beginFrame({0, 0, 1280, 720}, {0, 0, 1, 1});
    device.drawQuads(quads);
    Image shown = device.readPixels({0, 0, 16 * static_cast<int>(std::size(cases)), 16});
    ASSERT_FALSE(shown.empty());
    // Samples the middle of each 16 pixel cell, away from its neighbours.
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i)
        EXPECT_TRUE(near(colourAt(shown, 16 * i + 8, 8), cases[i].expected, 2)) << "case " << i;
}

TEST_F(RenderTest, ClippedQuadsDrawOnlyInsideTheirClipOnEveryPath)
{
    // A red 64 × 64 picture drawn over blue inside a 32 × 32 clip at (100, 100), as a plain blit, scaled
    // twice, turned (on the spot, then from its kept turned copy), faded and through the geometry path;
    // inside the clip it shows, outside it nothing.
    RenderDevice& device = window->renderDevice();
    std::unique_ptr<Texture> red = device.makeTexture(*solidImage(64, 64, kRed), TextureAlpha::Detect);
    struct Case
    {
        const char* name;
        Vec2 corners[4];
        Color8 color;
    };
    // The quads all cover the whole clip, which spans 100 to 132. The turned square is centred at
    // (116, 116) with a half-diagonal of 45, while the clip's corners are 16 + 16 = 32 away on the
    // same measure. The same turn appears twice in a row, so that the second can use the kept
    // copy.
    const Case cases[] = {
        {"plain blit", {{84, 148}, {148, 148}, {148, 84}, {84, 84}}, {}},
        {"scaled", {{52, 180}, {180, 180}, {180, 52}, {52, 52}}, {}},
        {"turned", {{116, 161}, {161, 116}, {116, 71}, {71, 116}}, {}},
        {"turned as in the last frame", {{116, 161}, {161, 116}, {116, 71}, {71, 116}}, {}},
        {"faded", {{84, 148}, {148, 148}, {148, 84}, {84, 84}}, {255, 255, 255, 200}},
        {"sheared", {{84, 148}, {148, 148}, {160, 84}, {96, 84}}, {}},
    };
    const PixelRect clip{100, 100, 32, 32};
    for (const Case& c : cases)
    {
        TexturedQuad quad{red.get(), {}, {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, c.color, clip};
        std::copy(std::begin(c.corners), std::end(c.corners), quad.corners);
        device.beginFrame({0, 0, 1280, 720}, {0, 0, 1, 1});
        device.drawQuads({&quad, 1});
        Image shown = device.readPixels({0, 0, 256, 256});
        ASSERT_FALSE(shown.empty());
        // Both numbers count mistakes: outside counts pixels that were painted, inside those that
        // were not. Paint is recognised by red above 8, as the background is pure blue, and the
        // scanned area from 40 to 200 contains even the largest quad.
        int outside = 0, inside = 0;
        for (int y = 40; y < 200; ++y)
            for (int x = 40; x < 200; ++x)
            {
                const std::uint8_t* p = shown.pixel(x, y);
                bool inClip = x >= 100 && x < 132 && y >= 100 && y < 132;
                bool painted = p[0] > 8;
                (inClip ? inside : outside) += inClip ? !painted : painted;
            }
        EXPECT_EQ(outside, 0) << c.name << ": pixels drawn outside the clip";
        EXPECT_EQ(inside, 0) << c.name << ": pixels of the clip left undrawn";
    }
    // The clip holds for its quad only: the next quad without one draws whole.
    TexturedQuad clipped{red.get(),
                         {{0, 16}, {16, 16}, {16, 0}, {0, 0}},
                         {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                         {},
                         PixelRect{0, 0, 4, 4}};
    // A copy of the first quad without its clip, moved right by 20. Drawn in the same call, it
    // would lose most of its area if the first clip were still in force; (8, 8) lies in the first
    // quad but outside its 4 × 4 clip.
    TexturedQuad whole = clipped;
    whole.clip.reset();
    for (Vec2& corner : whole.corners)
        corner.x += 20;
    const TexturedQuad both[] = {clipped, whole};
    device.beginFrame({0, 0, 1280, 720}, {0, 0, 1, 1});
    device.drawQuads(both);
    Image shown = device.readPixels({0, 0, 40, 16});
    EXPECT_TRUE(near(colourAt(shown, 8, 8), {0, 0, 255}));
    EXPECT_TRUE(near(colourAt(shown, 28, 8), kRed));
}

TEST_F(RenderTest, SurfaceStretchesItsPictureAndUploadsAReplacedImage)
{
    GameObject* surface = world->createObject("CamPhoto");
    // The surface fills one unit times its scale, here x ±2 and y ±1, whatever the picture's own
    // shape. The 8 × 6 picture is stretched to 2:1, so points near the corners are checked.
    surface->transform().setLocalScale({4, 2, 1});
    auto* backdrop = surface->addComponent<SurfaceRenderer>();
    backdrop->sortingOrder = -5;
    auto live = std::make_shared<Sprite>("live", solidImage(8, 6, kRed), Rect{0, 0, 8, 6}, Vec2{0.5f, 0.5f},
                                         Sprite::kPixelsPerUnit);
    backdrop->setPicture(live);
    addSprite("render_blue", {0, 0, 0}, 0);

    Image shown = frame();
    EXPECT_TRUE(near(drawnAt({1.9f, 0.9f}, shown), kRed));
    EXPECT_TRUE(near(drawnAt({-1.9f, -0.9f}, shown), kRed));
    EXPECT_TRUE(near(drawnAt({2.1f, 0}, shown), kBlack));
    EXPECT_TRUE(near(drawnAt({0, 0}, shown), kBlue)) << "the surface is drawn below the sprite";
    EXPECT_NEAR(backdrop->bounds().extents.x, 2, 1e-4f);

    // The first replacement has another size than the picture before it, the second has the same
    // size. Both have to show in the very next frame.
    live->replaceImage(solidImage(16, 9, {0, 255, 0}));
    EXPECT_TRUE(near(drawnAt({1.9f, 0.9f}, frame()), {0, 255, 0}));
    live->replaceImage(solidImage(16, 9, {255, 255, 255}));
    EXPECT_TRUE(near(drawnAt({-1.9f, 0.9f}, frame()), {255, 255, 255}));
}

TEST_F(RenderTest, ALivePictureIsResampledOnAThreadAndDrawnAtMostAPictureLate)
{
    // A camera's frames are scaled to the drawn size off the main thread: the frame after a new camera
    // picture still shows the one before, and the new one follows once scaled.
    GameObject* surface = world->createObject("CamPhoto");
    surface->transform().setLocalScale({4, 2, 1});
    auto live = std::make_shared<Sprite>("live", solidImage(8, 6, kRed), Rect{0, 0, 8, 6}, Vec2{0.5f, 0.5f},
                                         Sprite::kPixelsPerUnit);
    // Marks the picture as one that is replaced continually. The test above leaves this off and
    // expects a replacement in the next frame; here the renderer may be one picture behind.
    live->setLive(true);
    surface->addComponent<SurfaceRenderer>()->setPicture(live);
    auto drawnWhen = [&](Rgb colour)
    {
        Image shown = frame();
        for (int wait = 0; wait < 1000 && !near(drawnAt({1.9f, 0.9f}, shown), colour); ++wait)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            shown = frame();
        }
        return near(drawnAt({1.9f, 0.9f}, shown), colour);
    };
    ASSERT_TRUE(drawnWhen(kRed)) << "stretched until the first picture is scaled";
    // Gives leftover work on the red picture time to finish, so that the frame right after the
    // replacement starts from a settled state.
    for (int settle = 0; settle < 20; ++settle)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
    }

    live->replaceImage(solidImage(8, 6, {0, 255, 0}));
    // The old picture must still be there: neither a gap nor an unscaled new one may show while
    // the thread is at work.
    EXPECT_TRUE(near(drawnAt({1.9f, 0.9f}, frame()), kRed)) << "the picture before, while the new one scales";
    EXPECT_TRUE(drawnWhen(Rgb{0, 255, 0}));
}

TEST_F(RenderTest, PngFilesRoundTripThroughSavePngAndLoadSprite)
{
    // Laid out like a content root, with data/sprites beneath it, so that loadSprite can read back
    // the file savePng wrote once the root is switched over.
    fs::path root = fs::temp_directory_path() / ("ravlo_render_png_" + std::to_string(::getpid()));
    fs::create_directories(root / "data" / "sprites");
    addSprite("render_red", camera->screenToWorldPoint({36, 36, 10}), 0);
    world->step(1.0f / 60);
    Image corner = renderer->capture({0, 0, 100, 80});
    ASSERT_TRUE(savePng(corner, root / "data" / "sprites" / "render_saved.png"));
    // savePng does not create folders; a missing one makes it return false.
    EXPECT_FALSE(savePng(corner, root / "missing" / "x.png"));

    setContentRoot(root);
    SpriteRef saved = loadSprite("render_saved");
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->isVector());
    EXPECT_EQ(saved->sourceImage().width, 100);
    EXPECT_EQ(saved->sourceImage().height, 80);
    // The captured area is 100 × 80 with the red square in its lower left 72 × 72 pixels. Testing
    // (10, 10) and (90, 70) from the bottom left catches a file written upside down.
    EXPECT_TRUE(near(colourAt(saved->sourceImage(), 10, 10), kRed));
    EXPECT_TRUE(near(colourAt(saved->sourceImage(), 90, 70), kBlack));
    fs::remove_all(root);
}

TEST_F(RenderTest, RetiredSpritesAreForgottenAtOnceAndFreedOneAFrameAtLeast)
{
    // A scene load retires the sprites nobody holds: a later load reads the file again, while the old
    // sprites (and their textures) are freed by the frames that follow, at least one a frame.
    releaseUnusedSprites();
    freeRetiredSprites(1000);
    SpriteRef green = loadSprite("render_green"), arrow = loadSprite("render_arrow");
    ASSERT_TRUE(green && arrow);
    std::weak_ptr<const Sprite> watchedGreen = green, watchedArrow = arrow;
    // The bare address can be compared later because the retired sprite is still alive when the
    // file is read again, so the new one cannot have taken its place in memory.
    const Sprite* oldGreen = green.get();
    green.reset();
    arrow.reset();
    retireUnusedSprites();
    EXPECT_FALSE(watchedGreen.expired() || watchedArrow.expired()) << "not freed in the loading frame";
    SpriteRef reread = loadSprite("render_green");
    EXPECT_NE(reread.get(), oldGreen) << "forgotten by the cache";
    // Even an allowance of zero frees one sprite, so the queue gets shorter whatever the caller
    // passes. The second is left for the frame below.
    EXPECT_EQ(freeRetiredSprites(0), 1u) << "at least one sprite a frame";
    frame();
    EXPECT_TRUE(watchedGreen.expired() && watchedArrow.expired()) << "the renderer's frame frees the rest";
}

TEST_F(RenderTest, SpritesAreCachedByNameAndReleasedWhenUnheld)
{
    SpriteRef first = loadSprite("render_green");
    ASSERT_NE(first, nullptr);
    // Compares pointers: a second load of the same name gives the same object, not an equal copy.
    EXPECT_EQ(loadSprite("render_green"), first);
    EXPECT_EQ(first->sourceSize(), (Vec2{100, 50}));
    // The source is 100 pixels wide and shown one unit wide, so 100 source pixels make a unit.
    EXPECT_NEAR(first->worldSize().x, 1, 1e-6f);
    EXPECT_EQ(first->pivot(), (Vec2{0.5f, 0.5f}));
    EXPECT_TRUE(near(colourAt(first->sourceImage(), 5, 5), {0, 255, 0}));

    SpriteRef svg = loadSprite("render_arrow");
    ASSERT_NE(svg, nullptr);
    EXPECT_TRUE(svg->isVector());
    EXPECT_NE(svg->svgText().find("<svg"), std::string::npos);

    // The weak pointer does not keep the sprite alive, so it shows whether the cache let go. The
    // arrow is still held by svg and has to stay.
    std::weak_ptr<const Sprite> watched = first;
    first.reset();
    releaseUnusedSprites();
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(std::weak_ptr<const Sprite>(svg).expired());

    log::Capture lines;
    EXPECT_EQ(loadSprite("render_nothing"), nullptr);
    EXPECT_TRUE(lines.contains("render_nothing"));
    // The name leads to a sprite that exists, but a name that climbs out of the sprite folder is
    // refused.
    EXPECT_EQ(loadSprite("../sprites/render_red"), nullptr);
}

TEST_F(RenderTest, SpriteFieldsReadAndWriteResourceNames)
{
    // The component belongs to no object; the field is reached through the type registry by its
    // name, as text from a scene would be.
    auto component = createComponent("SpriteRenderer");
    ASSERT_NE(component, nullptr);
    const TypeInfo* type = TypeRegistry::instance().find("SpriteRenderer");
    const FieldOf<Component>* field = type->field("sprite");
    ASSERT_NE(field, nullptr);
    LoadContext context(*world, "test.json");

    field->read(*component, "render_red", context);
    auto& read = static_cast<SpriteRenderer&>(*component);
    EXPECT_EQ(read.spriteName(), "render_red");
    EXPECT_EQ(field->write(*component), "render_red");

    log::Capture lines;
    // An unknown name is logged and leaves the field null, even though it held a sprite before,
    // and null is written back as null. A value of the wrong type, such as a number, throws
    // instead.
    field->read(*component, "render_absent", context);
    EXPECT_EQ(read.sprite, nullptr);
    EXPECT_TRUE(lines.contains("render_absent"));
    EXPECT_TRUE(field->write(*component).isNull());
    EXPECT_THROW(field->read(*component, 5, context), SceneError);
    EXPECT_NE(TypeRegistry::instance().find("SurfaceRenderer")->field("picture"), nullptr);
}

namespace
{

// Keeps what it was asked to save and answers with a fixed path. Its vectors have no lock and save
// can run on the saver's thread, so read them after finishSaving has returned.
class RecordingGallery : public Gallery
{
  public:
    std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) override
    {
        saved.push_back(image);
        requests.push_back(request);
        hour = localTime.tm_hour;
        return answer;
    }
    std::vector<Image> saved;
    std::vector<SaveRequest> requests;
    int hour = -1;
    std::string answer = "/photos/Ravlo/Velkinor.jpg";
};

} // namespace

class ScreenshotTest : public RenderTest
{
  protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        screenshot = &world->addSystem(std::make_unique<Screenshot>());
        auto recording = std::make_unique<RecordingGallery>();
        // The pointer is taken before the service moves into the world, which owns it from then
        // on. It is dead once a test sets another Gallery.
        gallery = recording.get();
        world->setService<Gallery>(std::move(recording));
        auto clock = std::make_unique<ScriptedClock>(world->clock());
        std::tm at{};
        // std::tm counts years from 1900 and months from zero. The gallery records the hour, 15,
        // so a test can see that the local time came from this clock.
        at.tm_year = 124;
        at.tm_mon = 2;
        at.tm_mday = 5;
        at.tm_hour = 15;
        at.tm_min = 7;
        at.tm_sec = 9;
        clock->set(at);
        world->setService<Clock>(std::move(clock));
    }
    Screenshot* screenshot = nullptr;
    RecordingGallery* gallery = nullptr;
};

namespace
{

/// Hides its sprite in the frame it asks for a photo, as the game's photo control does.
class PhotoTaker : public Component
{
  public:
    SpriteRenderer* hide = nullptr;
    bool shoot = false;
    void update() override
    {
        if (!shoot)
            return;
        // Cleared at once, so one request is made however many frames follow. The request comes
        // after the sprite is disabled in the same update, and the photo is expected without it.
        shoot = false;
        hide->setEnabled(false);
        Screenshot::of(world())->requestSave({"Velkinor", "Ravlo", "jpeg", 0, 0, 0, 0});
    }
    static void describe(TypeBuilder<PhotoTaker>&) {}
};

} // namespace

TEST_F(ScreenshotTest, CapturesTheEndOfTheRequestFrameThenSavesAndReports)
{
    SpriteRenderer* button = addSprite("render_blue", {2, 0, 0}, 5);
    addSprite("render_red", {0, 0, 0}, 0);
    registerComponent<PhotoTaker>("PhotoTaker");
    auto* taker = world->createObject("PhotoButton")->addComponent<PhotoTaker>();
    taker->hide = button;

    std::vector<std::string> events;
    std::shared_ptr<const Image> photo;
    // The handler stays subscribed as long as the returned object lives; resetting it ends the
    // subscription. The captured variables are declared before it, so they outlive it.
    ScreenshotSubscription taken = screenshot->onScreenshotTaken(
        [&](std::shared_ptr<const Image> image)
        {
            events.push_back("taken");
            photo = std::move(image);
        });
    ScreenshotSubscription saved =
        screenshot->onScreenshotSaved([&](const std::string& path) { events.push_back("saved " + path); });

    world->step(1.0f / 60);
    EXPECT_TRUE(events.empty());
    taker->shoot = true;
    world->step(1.0f / 60);
    // The picture is reported within the step that was asked for it, but the path is not: saving
    // goes on elsewhere and its answer waits until the main thread collects it.
    EXPECT_EQ(events, (std::vector<std::string>{"taken"})) << "saved on the saver's thread";
    // Waits for the saver and raises the saved event before returning, so the gallery's records
    // can be read from here on.
    screenshot->finishSaving();
    ASSERT_EQ(events, (std::vector<std::string>{"taken", "saved /photos/Ravlo/Velkinor.jpg"}));
    EXPECT_EQ(screenshot->savesInFlight(), 0);
    ASSERT_NE(photo, nullptr);
    EXPECT_EQ(photo->width, 1280);
    EXPECT_EQ(photo->height, 720);
    EXPECT_TRUE(near(drawnAt({0, 0}, *photo), kRed));
    EXPECT_TRUE(near(drawnAt({2, 0}, *photo), kBlack)) << "hidden in the request frame";
    ASSERT_EQ(gallery->requests.size(), 1u);
    EXPECT_EQ(gallery->requests[0].fileName, "Velkinor");
    EXPECT_EQ(gallery->hour, 15);
    EXPECT_EQ(gallery->saved[0].rgba, photo->rgba);
    EXPECT_EQ(screenshot->pendingRequests(), 0);

    // After the unsubscribe a further photo adds one event instead of two: 2 + 1 = 3.
    taken.reset();
    screenshot->requestSave({});
    world->step(1.0f / 60);
    screenshot->finishSaving();
    EXPECT_EQ(events.size(), 3u) << "only the saved subscriber is left";
}

namespace
{

/// Saves only once the test opens its gate, and counts the saves where the test still sees them after
/// the world (and this gallery) went.
class GatedGallery : public Gallery
{
  public:
    // The future is shared because several saves wait on the same gate, and once opened it lets
    // them all through. The counter is atomic and shared, since saves run on another thread and
    // the test reads it after the gallery is gone.
    GatedGallery(std::shared_future<void> gate, std::shared_ptr<std::atomic<int>> saves)
        : gate_(std::move(gate)), saves_(std::move(saves))
    {
    }
    std::string save(const Image&, const SaveRequest&, const std::tm&) override
    {
        gate_.wait();
        ++*saves_;
        return "/photos/Ravlo/Velkinor.jpg";
    }

  private:
    std::shared_future<void> gate_;
    std::shared_ptr<std::atomic<int>> saves_;
};

} // namespace

TEST_F(ScreenshotTest, APhotoStillBeingSavedIsAnsweredInALaterFrameAndNeverLost)
{
    std::promise<void> opening;
    auto saves = std::make_shared<std::atomic<int>>(0);
    world->setService<Gallery>(std::make_unique<GatedGallery>(opening.get_future().share(), saves));
    std::vector<std::string> answers;
    ScreenshotSubscription saved =
        screenshot->onScreenshotSaved([&](const std::string& p) { answers.push_back(p); });

    screenshot->requestSave({});
    world->step(1.0f / 60);
    // Two steps with the gate shut show that a slow save does not hold up the frames. It merely
    // stays in flight.
    world->step(1.0f / 60);
    EXPECT_TRUE(answers.empty());
    EXPECT_EQ(screenshot->savesInFlight(), 1);
    opening.set_value();
    // The answer is handed over in a step, so the loop has to keep stepping, not just wait for the
    // saver.
    while (answers.empty())
        world->step(1.0f / 60);
    EXPECT_EQ(answers, (std::vector<std::string>{"/photos/Ravlo/Velkinor.jpg"}));

    std::promise<void> closing;
    world->setService<Gallery>(std::make_unique<GatedGallery>(closing.get_future().share(), saves));
    screenshot->requestSave({});
    screenshot->requestSave({});
    world->step(1.0f / 60);
    saved.reset(); // the page closed, its scene went
    // The gate has to be opened from another thread, because the world.reset() below waits for
    // both saves. Opened by this thread afterwards, it would never open and the test would hang.
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            closing.set_value();
        });
    world.reset();
    opener.join();
    // One save from the first part and the two requested in a single frame here. The count is read
    // through the test's own pointer, the gallery being gone.
    EXPECT_EQ(saves->load(), 3) << "the game quit while two photos were still being saved";
}

TEST_F(ScreenshotTest, AGalleryReplacedWhileAPhotoIsBeingSavedSavesItFirst)
{
    // The saver holds the gallery it was handed: replacing the service waits for that save (the
    // gallery opens its gate a little later, from another thread) before the old gallery goes, and the
    // answer still comes in the next frame.
    std::promise<void> opening;
    auto saves = std::make_shared<std::atomic<int>>(0);
    world->setService<Gallery>(std::make_unique<GatedGallery>(opening.get_future().share(), saves));
    std::vector<std::string> answers;
    ScreenshotSubscription saved =
        screenshot->onScreenshotSaved([&](const std::string& p) { answers.push_back(p); });
    screenshot->requestSave({});
    world->step(1.0f / 60);
    std::thread opener(
        [&]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            opening.set_value();
        });
    // Returns after the old gallery has finished its save, which takes about 50 ms because of the
    // opener thread. The count is checked before join so that the waiting is known to have
    // happened here.
    world->setService<Gallery>(nullptr);
    EXPECT_EQ(saves->load(), 1) << "saved before its gallery went";
    opener.join();
    // Waiting for the save does not raise its event; the answer is kept for the next step.
    EXPECT_TRUE(answers.empty());
    world->step(1.0f / 60);
    EXPECT_EQ(answers, (std::vector<std::string>{"/photos/Ravlo/Velkinor.jpg"}));
}

// A request with zero width and height means that the area rule decides. Without a rule, or when
// the rule itself returns an empty area, the whole screen is taken.
TEST_F(ScreenshotTest, EmptyAreasFollowTheAreaRuleAndGivenAreasAreClamped)
{
    SaveRequest empty{"Velkinor", "Ravlo", "jpeg", 0, 0, 0, 0};
    EXPECT_EQ(screenshot->captureArea(*world, empty), (Rect{0, 0, 1280, 720}));
    screenshot->setAreaRule([](World&) { return Rect{0, 100, 1280, 400}; });
    EXPECT_EQ(screenshot->captureArea(*world, empty), (Rect{0, 100, 1280, 400}));
    screenshot->setAreaRule([](World&) { return Rect{}; });
    EXPECT_EQ(screenshot->captureArea(*world, empty), (Rect{0, 0, 1280, 720}));
    // A given area passes by the rule and is cut to the 1280 × 720 screen: 1280 - 1200 = 80 wide
    // and 720 - 700 = 20 high.
    EXPECT_EQ(screenshot->captureArea(*world, {"a", "b", "png", 1200, 700, 200, 50}),
              (Rect{1200, 700, 80, 20}));

    screenshot->setAreaRule([](World&) { return Rect{0, 100, 1280, 400}; });
    int height = 0;
    ScreenshotSubscription taken =
        screenshot->onScreenshotTaken([&](std::shared_ptr<const Image> image) { height = image->height; });
    screenshot->requestSave(empty);
    world->step(1.0f / 60);
    EXPECT_EQ(height, 400);
}

TEST_F(ScreenshotTest, WithoutAGalleryTheSaveIsDenied)
{
    world->setService<Gallery>(nullptr);
    std::string path;
    ScreenshotSubscription saved = screenshot->onScreenshotSaved([&](const std::string& p) { path = p; });
    log::Capture lines;
    screenshot->requestSave({});
    // One step brings the refusal, without finishSaving: the saved event is raised with DENIED in
    // place of a path, so a subscriber still gets its answer.
    world->step(1.0f / 60);
    EXPECT_EQ(path, "DENIED");
}

TEST_F(ScreenshotTest, HandlersMayUnsubscribeWhileRaised)
{
    int calls = 0;
    // Declared before the handler is made so that the handler can refer to it. By the time the
    // event is raised the assignment has been done, and reset ends the subscription from inside
    // its own call.
    ScreenshotSubscription self;
    self = screenshot->onScreenshotTaken(
        [&](std::shared_ptr<const Image>)
        {
            ++calls;
            self.reset();
        });
    screenshot->requestSave({});
    // Two requests in one frame, so the event would be raised twice. The handler that removed
    // itself during the first must not be called for the second.
    screenshot->requestSave({});
    world->step(1.0f / 60);
    EXPECT_EQ(calls, 1);
}

// Two windows with separate devices draw the same quads. One prepares them before its frame, the
// other does the work while drawing, and the pixels have to agree exactly.
TEST(TurnsMadeAhead, DrawThePixelsOfTurnsMadeInTheFrame)
{
    auto inFrame = Window::create({.width = 320, .height = 240, .headless = true});
    auto ahead = Window::create({.width = 320, .height = 240, .headless = true});
    ASSERT_TRUE(inFrame && ahead);
    Image image;
    image.width = 60;
    image.height = 90;
    image.rgba.resize(image.byteCount());
    // Every fourth byte is alpha and takes the values 0, 40 and so on up to 240, so both empty and
    // half-covered pixels occur. The colour bytes stay below 251 and change from byte to byte.
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(i % 4 == 3 ? (i / 4) % 7 * 40 : i * 37 % 251);
    auto quadsOn = [&](const Texture* texture)
    {
        std::vector<TexturedQuad> quads;
        // Upright, a half turn (mirrored both ways), turned by 17 degrees and faded.
        for (float degrees : {0.0f, 180.0f, 17.0f})
        {
            const float r = degrees * static_cast<float>(M_PI) / 180, c = std::cos(r), s = std::sin(r);
            // Places the centres at x 80, 230 and 94.2. The last quad overlaps the first, so
            // blending one turned picture over another is compared as well.
            const Vec2 centre{80 + 2.5f * degrees / 3, 120};
            // Turns a corner offset about the centre. With y growing downwards, (-30, 45) is the
            // bottom left corner, which matches the uv of (0, 1) in the list below.
            auto at = [&](float x, float y) { return centre + Vec2{x * c - y * s, x * s + y * c}; };
            quads.push_back({texture,
                             {at(-30, 45), at(30, 45), at(30, -45), at(-30, -45)},
                             {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                             {255, 255, 255, static_cast<std::uint8_t>(degrees == 17 ? 180 : 255)},
                             std::nullopt});
        }
        return quads;
    };
    std::unique_ptr<Texture> drawn = inFrame->renderDevice().makeTexture(image, TextureAlpha::Keep);
    std::unique_ptr<Texture> prepared = ahead->renderDevice().makeTexture(image, TextureAlpha::Keep);
    // Called before beginFrame and on this device alone. The quads match those drawn later because
    // the same function builds them with the same texture.
    ahead->renderDevice().prepareQuads(quadsOn(prepared.get()));
    const Color background{0.3f, 0.5f, 0.2f, 1};
    for (auto [window, texture] :
         {std::pair{inFrame.get(), drawn.get()}, std::pair{ahead.get(), prepared.get()}})
    {
        RenderDevice& device = window->renderDevice();
        device.beginFrame(device.viewport(), background);
        device.drawQuads(quadsOn(texture));
        device.present();
    }
    const PixelRect game = inFrame->renderDevice().viewport();
    Image expected = inFrame->renderDevice().readPixels({0, 0, game.width, game.height});
    Image shown = ahead->renderDevice().readPixels({0, 0, game.width, game.height});
    // Rules out that two empty readings pass as equal.
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(shown.rgba == expected.rgba);
}
