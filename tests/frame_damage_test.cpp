// A frame redrawn only where it changed must show the pixels of the same frame drawn whole. Random frames
// (quads moved, faded, turned, clipped, appearing and going, a picture's pixels replaced, the frame read
// between) are played from a table of seeds on two headless devices, one drawing every frame whole, and
// compared frame by frame (the quads that opaque ones hide left out of the second); the damaged areas
// never overlap, as a quad drawn in two of them would be blended twice; quads count as hidden exactly
// when an opaque upright one drawn after covers all they reach; and the renderer draws nothing on a still
// screen and everything after the frame was lost.
#include "engine/core/World.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/FramePresenter.h"
#include "engine/render/HiddenQuads.h"
#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <random>

using namespace engine;

namespace
{

// The alpha bytes are overwritten after the random fill, so an opaque and a see-through picture of
// one size take the same count of numbers from the shared generator. Both kinds therefore leave
// the rest of a seed's sequence in step.
Image noise(std::mt19937& random, int width, int height, bool opaque)
{
    Image image;
    image.width = width;
    image.height = height;
    // byteCount() is asked for only after width and height are set, as the buffer's size follows
    // from them.
    image.rgba.resize(image.byteCount());
    for (size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(random());
    // Starts at byte 3 and steps by 4, so only alpha is touched. In a see-through picture an alpha
    // of 63 becomes 0 while 64 stays, which gives about a quarter of the pixels fully clear and
    // the rest mostly partly clear.
    for (size_t i = 3; i < image.rgba.size(); i += 4)
        image.rgba[i] = opaque ? 255 : (image.rgba[i] < 64 ? 0 : image.rgba[i]);
    return image;
}

/// A picture on both devices.
struct Picture
{
    // The size outlives the source image because quadOf() scales by it and change() must make
    // replacement pixels of the same size.
    int width = 0, height = 0;
    // Both textures are made from one image. A quad has to carry the texture of the device it will
    // be drawn on, which is what the onKept flag selects.
    std::unique_ptr<Texture> whole, kept;
};

/// One quad of the random scene, as placed on the screen.
struct Placement
{
    // An index into pictures_, which stays valid because that list does not change once the
    // constructor has filled it.
    int picture = 0;
    // In pixels of the game's part of the window, not of the whole window; it may lie outside that
    // part.
    Vec2 centre;
    float scale = 1;
    float degrees = 0;
    bool mirrored = false;
    // Shifts two corners sideways, so the quad is no longer a rectangle even when it is not
    // turned.
    bool sheared = false;
    bool leftHalf = false;
    Color8 color;
    // Without a value the quad is not clipped; a rectangle of no width or height is a possible
    // value too.
    std::optional<PixelRect> clip;
};

// One generator feeds the pictures, the scene and the choices of the playing loop, so a seed fixes
// the whole run. Adding, removing or reordering a draw from it changes every later frame of every
// seed. The scene is stored once and turned into quads per device, so both devices are given the
// same picture.
class RandomFrames
{
  public:
    RandomFrames(Screen game, RenderDevice& whole, RenderDevice& kept, unsigned seed)
        : game_(game), random_(seed)
    {
        // The order matters: change() replaces the pixels of entries 4 and 5, the two made with
        // TextureAlpha::Keep.
        const struct
        {
            int width, height;
            bool opaque;
            TextureAlpha alpha;
        } made[] = {{48, 32, true, TextureAlpha::Detect},  {40, 40, false, TextureAlpha::Detect},
                    {120, 90, true, TextureAlpha::Detect}, {17, 23, false, TextureAlpha::Detect},
                    {60, 44, true, TextureAlpha::Keep},    {90, 70, false, TextureAlpha::Keep}};
        for (const auto& m : made)
        {
            Image image = noise(random_, m.width, m.height, m.opaque);
            pictures_.push_back(
                {m.width, m.height, whole.makeTexture(image, m.alpha), kept.makeTexture(image, m.alpha)});
        }
        for (int i = 0; i < 14; ++i)
            scene_.push_back(placement());
    }

    /// Changes the scene a little (sometimes not at all).
    void change(RenderDevice& whole, RenderDevice& kept)
    {
        // One time in four nothing is changed, which supplies the still frames that the test
        // counts. The loop also stops on an empty scene, since pick() must not be called with an
        // upper end of -1.
        int changes = pick(0, 3);
        for (int i = 0; i < changes && !scene_.empty(); ++i)
        {
            // Inserting or erasing makes this reference invalid, so the cases that do so leave
            // without using it again.
            Placement& p = scene_[static_cast<size_t>(pick(0, static_cast<int>(scene_.size()) - 1))];
            switch (pick(0, 8))
            {
            case 0:
                p.centre = p.centre + Vec2{static_cast<float>(pick(-3, 3)), static_cast<float>(pick(-3, 3))};
                break;
            case 1:
                p.centre = {real(0, static_cast<float>(game_.width)),
                            real(0, static_cast<float>(game_.height))};
                break;
            case 2:
                p.color.a = static_cast<std::uint8_t>(pick(1, 255));
                break;
            case 3:
                p.clip = pick(0, 1) ? std::optional<PixelRect>(clip()) : std::nullopt;
                break;
            case 4:
                p.degrees = pick(0, 1) ? real(-40, 40) : 0;
                break;
            case 5:
            {
                // Made first, then placed: the same frames whichever order a compiler gives the arguments.
                Placement added = placement();
                // The position in the list is the drawing order, so a new quad may land beneath,
                // between or on top of the others; the upper end is the size itself, which
                // appends.
                scene_.insert(scene_.begin() + pick(0, static_cast<int>(scene_.size())), added);
                break;
            }
            case 6:
                scene_.erase(scene_.begin() + pick(0, static_cast<int>(scene_.size()) - 1));
                break;
            case 7:
                p.picture = pick(0, static_cast<int>(pictures_.size()) - 1);
                break;
            default:
            {
                // The quads showing this picture keep their places and colours, so the change of
                // pixels alone has to count as damage. The replacement may also switch between
                // opaque and see-through, which changes what the picture can hide.
                Picture& live = pictures_[static_cast<size_t>(pick(4, 5))];
                Image image = noise(random_, live.width, live.height, pick(0, 1) == 0);
                whole.updateTexture(*live.whole, image);
                kept.updateTexture(*live.kept, image);
            }
            }
        }
        // Three removals can take a scene of four down to one; a single quad is then added, and
        // later frames fill it up further. A scene is thus never left empty between calls.
        if (scene_.size() < 4)
            scene_.push_back(placement());
    }

    /// The scene's quads on one of the devices.
    std::vector<TexturedQuad> quads(bool onKept) const
    {
        // Keeps the scene's order, in which later quads are drawn over earlier ones.
        std::vector<TexturedQuad> quads;
        for (const Placement& p : scene_)
            quads.push_back(quadOf(p, onKept));
        return quads;
    }

    // Both ends are included and lo must not exceed hi. It is public so that the playing loop can
    // draw its own choices from the same seeded sequence.
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  private:
    float real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random_); }

    // May start up to 20 pixels outside, reach past the far edges or be empty, so clips that cut
    // away part, all or nothing of a quad occur.
    PixelRect clip()
    {
        int x = pick(-20, game_.width), y = pick(-20, game_.height);
        // Values in braces are evaluated from left to right, so the width is drawn before the
        // height with any compiler. Plain function arguments would not promise that.
        return {x, y, pick(0, 200), pick(0, 150)};
    }

    Placement placement()
    {
        Placement p;
        p.picture = pick(0, static_cast<int>(pictures_.size()) - 1);
        p.centre = {static_cast<float>(pick(-30, game_.width + 30)),
                    static_cast<float>(pick(-30, game_.height + 30))};
        // A third of the quads are moved off whole pixels, where their edges fall between pixels.
        if (pick(0, 2) == 0)
            p.centre = p.centre + Vec2{0.5f, 0.25f};
        // Scale 1 is listed three times in six, so about half the quads are drawn at their own
        // size.
        const float scales[] = {1, 1, 1, 0.6f, 1.37f, 2};
        p.scale = scales[pick(0, 5)];
        // Four in five stay at exactly 0 degrees, as only upright quads can hide others.
        p.degrees = pick(0, 4) == 0 ? real(-40, 40) : 0;
        p.mirrored = pick(0, 6) == 0;
        p.sheared = pick(0, 12) == 0;
        p.leftHalf = pick(0, 5) == 0;
        if (pick(0, 3) == 0)
            p.color = {static_cast<std::uint8_t>(pick(0, 255)), 255, static_cast<std::uint8_t>(pick(0, 255)),
                       static_cast<std::uint8_t>(pick(1, 255))};
        if (pick(0, 3) == 0)
            p.clip = clip();
        return p;
    }

    // Corners and texture coordinates are listed in matching order, starting at the first corner
    // with v at 1. The corners are worked out around the centre, then turned and moved into place.
    TexturedQuad quadOf(const Placement& p, bool onKept) const
    {
        const Picture& picture = pictures_[static_cast<size_t>(p.picture)];
        const float u1 = p.leftHalf ? 0.5f : 1;
        // The width shrinks along with the part of the texture used, so half a picture is not
        // stretched. A 48 × 32 picture at scale 2 showing its left half gives 48 × 64.
        float w = static_cast<float>(picture.width) * u1 * p.scale,
              h = static_cast<float>(picture.height) * p.scale;
        float radians = p.degrees * static_cast<float>(M_PI) / 180, c = std::cos(radians),
              s = std::sin(radians);
        // At 0 degrees the cosine is exactly 1 and the sine exactly 0, so an unturned quad keeps
        // exactly upright edges.
        auto at = [&](float x, float y) { return p.centre + Vec2{x * c - y * s, x * s + y * c}; };
        // Swaps the left and right corners while the texture coordinates stay, which flips the
        // picture and reverses the winding of the corners.
        float side = p.mirrored ? -1.0f : 1.0f;
        TexturedQuad quad{onKept ? picture.kept.get() : picture.whole.get(),
                          {at(-side * w / 2, h / 2), at(side * w / 2, h / 2), at(side * w / 2, -h / 2),
                           at(-side * w / 2, -h / 2)},
                          {{0, 1}, {u1, 1}, {u1, 0}, {0, 0}},
                          p.color,
                          p.clip};
        if (p.sheared)
        {
            quad.corners[2].x += 10;
            quad.corners[3].x += 10;
        }
        return quad;
    }

    Screen game_;
    std::mt19937 random_;
    std::vector<Picture> pictures_;
    std::vector<Placement> scene_;
};

/// Where two pictures of one size differ: the number of pixels and the rectangle holding them.
std::string differences(const Image& a, const Image& b)
{
    // The bounds start inside out, so the first differing pixel sets all four. The second picture
    // is read at the first one's size and must not be smaller.
    int count = 0, x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (std::memcmp(a.pixel(x, y), b.pixel(x, y), 4) != 0)
            {
                ++count;
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    return std::to_string(count) + " pixels differ within x " + std::to_string(x0) + ".." +
           std::to_string(x1) + ", y " + std::to_string(y0) + ".." + std::to_string(y1);
}

std::unique_ptr<Window> headlessWindow(int width, int height)
{
    return Window::create({.width = width, .height = height, .headless = true});
}

} // namespace

/// Frames by how they were shown: not redrawn at all, or redrawn in part; and quads left out as hidden.
struct Redraws
{
    // A frame redrawn whole counts in neither of the first two. The last one adds up quads, not
    // frames.
    int still = 0, partial = 0, hidden = 0;
};

/// Plays 400 random frames from a seed, drawn whole on one device and redrawn in part on the other, and
/// compares them frame by frame.
void playRandomFrames(unsigned seed, Redraws& redraws)
{
    // 600 × 200 is wider than 21:9, so the game's part is a centred band and the frame has borders.
    auto wholeWindow = headlessWindow(600, 200), keptWindow = headlessWindow(600, 200);
    // A failed ASSERT leaves only this function, so the calling test still goes on to its next
    // seed.
    ASSERT_TRUE(wholeWindow && keptWindow);
    RenderDevice& whole = wholeWindow->renderDevice();
    RenderDevice& kept = keptWindow->renderDevice();
    World laidOut;
    keptWindow->updateWorldScreen(laidOut);
    wholeWindow->updateWorldScreen(laidOut);
    const PixelRect game = kept.viewport();
    // Confirms that there really is a border at the side; otherwise the run would not cover frames
    // narrower than their window.
    ASSERT_GT(game.x, 0);
    RandomFrames frames({game.width, game.height}, whole, kept, seed);
    // Each presenter stays with one device for the whole run. The second must live outside the
    // loop, since its partial redraws depend on what it showed the frame before.
    FramePresenter drawsWhole, drawsDamage;
    const Color background{0.2f, 0.4f, 0.3f, 1};
    const long long all = static_cast<long long>(game.width) * game.height;
    for (int frame = 0; frame < 400; ++frame)
    {
        SCOPED_TRACE(testing::Message() << "frame " << frame);
        // Done once, before either device draws, so both show the same state of the scene.
        frames.change(whole, kept);
        if (frames.pick(0, 20) == 0)
        {
            // The pixels themselves are not compared here; what counts is that the frame shown
            // after such a read still comes out right.
            ASSERT_FALSE(kept.readPixels({5, 5, 40, 30}).empty());
        }
        drawsWhole.redrawWhole();
        // This device gets the full list, hidden quads included, while the other gets only the
        // visible ones. The comparison therefore also catches a quad wrongly left out as hidden.
        drawsWhole.show(whole, game, background, frames.quads(false));
        const std::vector<TexturedQuad> quads = frames.quads(true);
        const std::vector<TexturedQuad> visible = withoutHidden(quads, kept, {game.width, game.height});
        redraws.hidden += static_cast<int>(quads.size() - visible.size());
        long long redrawn = drawsDamage.show(kept, game, background, visible);
        redraws.still += redrawn == 0;
        redraws.partial += redrawn > 0 && redrawn < all;
        Image expected = whole.readPixels({0, 0, game.width, game.height});
        Image shown = kept.readPixels({0, 0, game.width, game.height});
        // Without this, two failed reads would compare as equal and the frame would pass.
        ASSERT_FALSE(expected.empty());
        // Every byte must match, with no tolerance for rounding.
        ASSERT_TRUE(shown.rgba == expected.rgba) << differences(shown, expected);
    }
}

TEST(FrameDamage, RedrawingOnlyTheDamagedAreasGivesTheFrameDrawnWhole)
{
    // 23, and seeds whose frames once gave damaged areas that overlapped (a quad in both blended twice).
    const unsigned seeds[] = {23, 17, 26, 41, 63, 78, 93, 94, 96};
    // Shared by all seeds, so the checks at the end judge the totals and not a single run.
    Redraws redraws;
    for (unsigned seed : seeds)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        playRandomFrames(seed, redraws);
    }
    // Equal pixels alone would also come from a presenter that redraws everything each time. These
    // floors rule that out: of 9 × 400 = 3600 frames, more than 180 must be still and more than
    // 900 partial, and more than 1800 quads must have been left out.
    EXPECT_GT(redraws.still, 20 * static_cast<int>(std::size(seeds)));
    EXPECT_GT(redraws.partial, 100 * static_cast<int>(std::size(seeds)));
    EXPECT_GT(redraws.hidden, 200 * static_cast<int>(std::size(seeds)));
}

TEST(FrameDamage, TheRendererDrawsNothingOnAStillScreenAndAllOnceTheFrameIsLost)
{
    auto window = headlessWindow(320, 240);
    ASSERT_TRUE(window);
    World world;
    world.setScreen(window->screen());
    // The world takes ownership and the pointer only looks at the system. The world is declared
    // after the window, so it is destroyed first, while the window still exists.
    Renderer* renderer = &world.addSystem(std::make_unique<Renderer>(window->renderDevice()));
    GameObject* eye = world.createObject("Main Camera");
    eye->setTag("MainCamera");
    eye->transform().setPosition({0, 0, -10});
    // 100 pixels a world unit: the picture is drawn at its own size.
    eye->addComponent<Camera>()->orthographicSize = 1.2f;
    Image dot;
    dot.width = dot.height = 8;
    // Alpha is filled with 200 as well, so the dot is not opaque.
    dot.rgba.assign(dot.byteCount(), 200);
    GameObject* mover = world.createObject("dot");
    auto* drawn = mover->addComponent<SpriteRenderer>();
    drawn->sprite = spriteFromImage("dot", std::make_shared<Image>(dot), {0, 0, 8, 8}, {0.5f, 0.5f});
    GameObject* cover = world.createObject("card");
    auto* shown = cover->addComponent<SpriteRenderer>();
    // An opaque white card of 64 × 64 pixels, given as SVG text with no image.
    shown->sprite = std::make_shared<Sprite>(
        "card", nullptr, Rect{0, 0, 64, 64}, Vec2{0.5f, 0.5f}, Sprite::kPixelsPerUnit,
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"><rect width="64" height="64" fill="#fff"/></svg>)");
    // Puts the card in front of the dot, so it can hide it.
    shown->sortingOrder = 1;
    // Kept out of the first cases, which measure the dot alone; a later case switches it on.
    cover->setActive(false);
    const long long all = 320LL * 240;
    struct Case
    {
        const char* what;
        std::function<void()> change;
        long long least, most;
    };
    // The cases run in order on one world, each starting from the frame the last one left, so
    // moving one changes what its neighbours measure. Limits are loose upper bounds: the 8 × 8 dot
    // moves 10 pixels against a limit of 76800 / 50 = 1536, and the card's 64 × 64 = 4096 pixels
    // stay under 7680.
    const Case cases[] = {
        {"the first frame", [] {}, all, all},
        {"a still screen", [] {}, 0, 0},
        {"a moved picture",
         [&] {
             mover->transform().setPosition({0.1f, 0, 0});
         },
         1, all / 50},
        {"the frame read", [&] { renderer->captureScreen(); }, all, all},
        {"the renderer reset",
         []
         {
             // Only queued here; it takes effect when the loop polls events, which is why polling
             // comes after the change and before the step.
             SDL_Event event{};
             event.type = SDL_RENDER_TARGETS_RESET;
             SDL_PushEvent(&event);
         },
         all, all},
        {"still again", [] {}, 0, 0},
        {"an opaque picture over it", [&] { cover->setActive(true); }, 1, all / 10},
        {"the picture moved behind it",
         [&] {
             // The dot goes from 10 to 20 pixels right of the centre. Its far edge reaches 24,
             // within the card's 32, so it is hidden both before and after and nothing needs
             // drawing.
             mover->transform().setPosition({0.2f, 0, 0});
         },
         0, 0},
    };
    for (const Case& c : cases)
    {
        c.change();
        window->pollEvents(world);
        world.step(1.0f / 60);
        // EXPECT rather than ASSERT, so the later cases are still measured after one fails.
        EXPECT_GE(renderer->redrawnPixels(), c.least) << c.what;
        EXPECT_LE(renderer->redrawnPixels(), c.most) << c.what;
    }
}

TEST(FrameDamage, DamagedAreasNeverOverlapAndHoldEveryChangedQuad)
{
    // Two quads whose reaches overlap, and one that touches neither but touches their union: whatever
    // the order, the three go into one area.
    auto box = [](float x0, float y0, float x1, float y1) {
        // Corners are listed in the same order as in the random scene. There is no texture, as
        // only the geometry matters here.
        return DrawnQuad{{nullptr, {{x0, y1}, {x1, y1}, {x1, y0}, {x0, y0}}, {}, {}, std::nullopt}, 0};
    };
    // The boxes themselves are apart: the first ends at y 20 and the second starts at y 25, and
    // only their wider reaches meet. The third lies at the corner of the rectangle around both, x
    // 10..50 and y 10..45. Joining two areas can thus create a new overlap, so comparing the
    // original quads just once would miss it.
    std::vector<DrawnQuad> gone = {box(10, 10, 30, 20), box(30, 25, 50, 45), box(45, 5, 55, 10)};
    const Screen game{100, 100};
    auto contains = [](PixelRect outer, PixelRect inner)
    {
        return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.width <= outer.x + outer.width &&
               inner.y + inner.height <= outer.y + outer.height;
    };
    // Must start sorted, as next_permutation stops once it comes back to the sorted order; from
    // here all six orders are tried.
    std::vector<int> order = {0, 1, 2};
    do
    {
        std::vector<DrawnQuad> before;
        for (int i : order)
            before.push_back(gone[static_cast<size_t>(i)]);
        // The list of quads drawn now is empty, so all three count as gone and each one's reach
        // has to be redrawn.
        std::vector<PixelRect> areas =
            damagedAreas(before, {}, game, [](const TexturedQuad&) { return true; });
        SCOPED_TRACE(testing::Message() << "order " << order[0] << order[1] << order[2]);
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j)
                EXPECT_FALSE(overlaps(areas[i], areas[j])) << "areas " << i << " and " << j;
        // A reach must lie inside one single area; being covered by several together would not
        // pass.
        for (const DrawnQuad& quad : before)
            EXPECT_TRUE(std::any_of(areas.begin(), areas.end(),
                                    [&](PixelRect area)
                                    { return contains(area, reachOf(quad.quad, game)); }));
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(FrameDamage, QuadsHiddenBehindAnOpaqueOneAreLeftOutOrCutToWhatShows)
{
    auto window = headlessWindow(320, 240);
    ASSERT_TRUE(window);
    RenderDevice& device = window->renderDevice();
    std::mt19937 random(5);
    std::unique_ptr<Texture> opaque = device.makeTexture(noise(random, 100, 80, true), TextureAlpha::Detect);
    std::unique_ptr<Texture> seeThrough =
        device.makeTexture(noise(random, 100, 80, false), TextureAlpha::Detect);
    std::unique_ptr<Texture> small = device.makeTexture(noise(random, 20, 20, true), TextureAlpha::Detect);
    // The cases below rest on these two answers, so the test stops here if the alpha was not
    // detected as meant.
    ASSERT_TRUE(opaque->opaque());
    ASSERT_FALSE(seeThrough->opaque());
    // Takes the corner with the smallest coordinates and a size, and turns the quad about its
    // centre.
    auto quad = [](const Texture* texture, float x, float y, float w, float h, float degrees = 0)
    {
        const float radians = degrees * static_cast<float>(M_PI) / 180, c = std::cos(radians),
                    s = std::sin(radians);
        const Vec2 centre{x + w / 2, y + h / 2};
        auto at = [&](float dx, float dy) { return centre + Vec2{dx * c - dy * s, dx * s + dy * c}; };
        return TexturedQuad{texture,
                            {at(-w / 2, h / 2), at(w / 2, h / 2), at(w / 2, -h / 2), at(-w / 2, -h / 2)},
                            {{0, 1}, {1, 1}, {1, 0}, {0, 0}},
                            {},
                            std::nullopt};
    };
    // Covers x 140..160 and y 100..120, well inside the larger picture at x 100..200 and y
    // 80..160, so the margin of its reach does not decide the result.
    const TexturedQuad under = quad(small.get(), 140, 100, 20, 20);
    TexturedQuad faded = quad(opaque.get(), 100, 80, 100, 80);
    // The texture stays opaque; the quad's own colour is what lets the things behind show through.
    faded.color.a = 200;
    TexturedQuad clippedAway = quad(opaque.get(), 100, 80, 100, 80);
    // Leaves y 80..110 of the picture, so the small quad's rows from 110 to 120 remain in view.
    clippedAway.clip = PixelRect{100, 80, 100, 30};
    struct Case
    {
        const char* what;
        std::vector<TexturedQuad> quads;
        size_t left;
        /// The first quad's clip as shown.
        std::optional<PixelRect> clip = std::nullopt;
    };
    // In the case reaching past the edge, the small quad starts at x 103 but its reach goes 5
    // pixels further on each side, to x 98..128 and y 95..125. The opaque picture covers it from x
    // 100, which leaves a strip 2 wide and 30 high. The turned picture would cover the small quad
    // as well, but only upright ones may hide others.
    const Case cases[] = {
        {"under an opaque picture drawn after it", {under, quad(opaque.get(), 100, 80, 100, 80)}, 1},
        {"over it", {quad(opaque.get(), 100, 80, 100, 80), under}, 2},
        {"under it scaled", {under, quad(opaque.get(), 90, 70, 137, 110)}, 1},
        {"under it turned", {under, quad(opaque.get(), 100, 80, 100, 80, 10)}, 2},
        {"under it faded", {under, faded}, 2},
        {"under a picture with alpha", {under, quad(seeThrough.get(), 100, 80, 100, 80)}, 2},
        {"under its part its clip cuts away", {under, clippedAway}, 2},
        {"reaching past its edge",
         {quad(small.get(), 103, 100, 20, 20), quad(opaque.get(), 100, 80, 100, 80)},
         2,
         PixelRect{98, 95, 2, 30}},
        {"wholly outside the game's part", {quad(small.get(), 400, 100, 20, 20)}, 0},
        {"under two, hidden by the last",
         {under, quad(opaque.get(), 0, 0, 80, 60), quad(opaque.get(), 100, 80, 100, 80)},
         2},
    };
    for (const Case& c : cases)
    {
        const std::vector<TexturedQuad> shown = withoutHidden(c.quads, device, {320, 240});
        // Stops on a wrong count, so the first quad is not looked up in a list that may be empty.
        ASSERT_EQ(shown.size(), c.left) << c.what;
        // A case without a clip leaves the first quad's clip unchecked; it does not claim that
        // there is none.
        if (c.clip)
        {
            EXPECT_TRUE(shown[0].clip == c.clip) << c.what;
        }
    }
}
