/*
 * Walks object trees into a list of quads, drops those that cannot show, sorts the rest and turns
 * quads into pixel coordinates with y pointing down. Collecting numbers the items as it visits
 * them, and sorting breaks ties by that number, so it has to come first. Placing is a separate
 * step for each quad and needs the same camera for its corners and its clip.
 */
#include "engine/render/DrawList.h"

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

// Goes depth first, with sceneIndex shared by the whole walk. asIfActive is not passed on to
// children, so an inactive child still hides its subtree, and a sleeping object is skipped even
// when it is set.
void collectFrom(GameObject& object, std::vector<DrawItem>& items, int& sceneIndex, bool asIfActive = false)
{
    if (!(asIfActive || object.activeSelf()) || object.asleep())
        return;
    for (int k = 0;; ++k)
    {
        const Drawable* drawable = object.getComponent<Drawable>(k);
        if (!drawable)
            break;
        // Drawable is not itself a Component, so the enabled flag is reached by a cast across the
        // object; this needs each Drawable to be a Component too.
        if (!dynamic_cast<const Component*>(drawable)->enabled())
            continue;
        // The quad is built in place and removed again if there is nothing to draw. Its index
        // stays used up, which leaves a gap but keeps the order.
        DrawItem& item = items.emplace_back();
        item.order = drawable->drawOrder();
        item.sceneIndex = sceneIndex++;
        if (!drawable->buildQuad(item.quad) || !item.quad.sprite)
            items.pop_back();
    }
    // Children are numbered after their parent's own drawables, so at equal drawing order they
    // draw over it.
    for (GameObject* child : object.children())
        collectFrom(*child, items, sceneIndex);
}

/// True when nothing of a quad's bounds lies inside its clip.
bool clippedAway(const Bounds& bounds, Rect clip)
{
    Vec3 lo = bounds.min(), hi = bounds.max();
    // An empty clip hides everything, and a quad that merely touches the clip's edge counts as
    // outside.
    return !(clip.width > 0 && clip.height > 0) || hi.x <= clip.x || lo.x >= clip.xMax() || hi.y <= clip.y ||
           lo.y >= clip.yMax();
}

/// A clip's world bounds in game pixels from the top-left, rounded to whole pixels.
PixelRect clipOnScreen(Rect clip, const Camera& camera, int gameHeight)
{
    Vec3 a = camera.worldToScreenPoint({clip.x, clip.y, 0});
    Vec3 b = camera.worldToScreenPoint({clip.xMax(), clip.yMax(), 0});
    auto pixel = [](float v) { return static_cast<int>(std::lround(v)); };
    int x0 = pixel(std::min(a.x, b.x)), x1 = pixel(std::max(a.x, b.x));
    // Screen points have y up, so the higher edge gives the smaller top: y 1000 in a height of
    // 1080 becomes 80. Edges are rounded before sizes are taken, so clips sharing an edge still
    // meet: x from 10.4 to 20.6 gives 10 to 21, width 11.
    int top = pixel(static_cast<float>(gameHeight) - std::max(a.y, b.y));
    int bottom = pixel(static_cast<float>(gameHeight) - std::min(a.y, b.y));
    return {x0, top, x1 - x0, bottom - top};
}

std::uint8_t channel(float value)
{
    // Clamping first keeps the value within a byte; 0.5 becomes 127.5 and rounds to 128.
    return static_cast<std::uint8_t>(std::lround(clamp01(value) * 255));
}

} // namespace

void collectDrawList(World& world, std::vector<DrawItem>& items)
{
    items.clear();
    int sceneIndex = 0;
    for (GameObject* root : world.roots())
        collectFrom(*root, items, sceneIndex);
}

void collectDrawListOf(GameObject& root, std::vector<DrawItem>& items)
{
    items.clear();
    int sceneIndex = 0;
    collectFrom(root, items, sceneIndex, true);
}

void cullDrawList(std::vector<DrawItem>& items, const Camera& camera)
{
    std::erase_if(items,
                  [&camera](const DrawItem& item)
                  {
                      Bounds bounds = boundsOfQuad(item.quad.corners);
                      // Written as "not above zero" so that an alpha that is not a number is
                      // dropped as well.
                      return !(item.quad.color.a > 0) || !camera.intersectsView(bounds) ||
                             (item.quad.clip && clippedAway(bounds, *item.quad.clip));
                  });
}

void sortDrawList(std::vector<DrawItem>& items)
{
    // std::sort does not keep equal items in place; the distinct scene indices of one collection
    // make the order fixed from frame to frame.
    std::sort(items.begin(), items.end(),
              [](const DrawItem& a, const DrawItem& b)
              { return a.order != b.order ? a.order < b.order : a.sceneIndex < b.sceneIndex; });
}

std::vector<DrawItem> drawList(World& world, const Camera& camera)
{
    std::vector<DrawItem> items;
    collectDrawList(world, items);
    cullDrawList(items, camera);
    sortDrawList(items);
    return items;
}

Color8 color8(Color color)
{
    return {channel(color.r), channel(color.g), channel(color.b), channel(color.a)};
}

TexturedQuad placeOnScreen(const DrawQuad& quad, const Camera& camera, int gameHeight, const Texture* texture)
{
    // The quad must have a sprite, which the collecting functions ensure for their items.
    const Sprite& sprite = *quad.sprite;
    Rect rect = sprite.rect();
    float w = static_cast<float>(sprite.sourceWidth());
    float h = static_cast<float>(sprite.sourceHeight());
    float u0 = rect.x / w, u1 = rect.xMax() / w;
    // The rectangle is measured from the picture's bottom and v from its top. In a picture 64
    // high, a rectangle at y 16 and 16 high gives vBottom 0.75 and vTop 0.5.
    float vBottom = 1 - rect.y / h, vTop = 1 - rect.yMax() / h;
    TexturedQuad placed;
    placed.texture = texture;
    placed.color = color8(quad.color);
    // Same order as the quad's corners: bottom-left, bottom-right, top-right, top-left.
    const Vec2 uv[4] = {{u0, vBottom}, {u1, vBottom}, {u1, vTop}, {u0, vTop}};
    for (int i = 0; i < 4; ++i)
    {
        Vec3 screen = camera.worldToScreenPoint(quad.corners[i]);
        placed.corners[i] = {screen.x, static_cast<float>(gameHeight) - screen.y};
        placed.uv[i] = uv[i];
    }
    if (quad.clip)
        placed.clip = clipOnScreen(*quad.clip, camera, gameHeight);
    return placed;
}

} // namespace engine
