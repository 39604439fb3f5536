// The frame's draw list, as plain data: the quads of the enabled drawables of active objects, culled
// against the camera's view and sorted by drawing order and then scene order; and each quad placed in
// the game's pixels with its texture coordinates and colour, ready for a RenderDevice. Nothing here
// touches a device, so the renderer and the benchmarks share it.
#pragma once

#include "engine/render/Drawable.h"
#include "engine/render/RenderDevice.h"

#include <vector>

namespace engine
{

class Camera;
class GameObject;
class World;

/// One drawable's quad in the draw list.
struct DrawItem
{
    DrawQuad quad;
    /// The drawable's drawing order (higher draws later).
    int order = 0;
    /// Position of the drawable in scene order.
    int sceneIndex = 0;
};

/// Replaces `items` by the quads of the world's enabled drawables on active objects that are not asleep,
/// in scene order;
/// drawables that build no quad, or one without a sprite, are left out.
void collectDrawList(World& world, std::vector<DrawItem>& items);
/// Replaces `items` by the quads an object's drawables and its active descendants' would build were the
/// object itself active (a page not shown yet), in scene order from 0.
void collectDrawListOf(GameObject& root, std::vector<DrawItem>& items);
/// Leaves out the quads that are fully transparent, outside the camera's view or wholly clipped away.
void cullDrawList(std::vector<DrawItem>& items, const Camera& camera);
/// Sorts by drawing order, then scene order.
void sortDrawList(std::vector<DrawItem>& items);
/// collectDrawList, cullDrawList and sortDrawList in one.
std::vector<DrawItem> drawList(World& world, const Camera& camera);

/// The quad in the game's pixels from its top-left (the game's part `gameHeight` pixels high), with
/// the sprite's rectangle as texture coordinates, the quad's colour and its clip in the same pixels.
TexturedQuad placeOnScreen(const DrawQuad& quad, const Camera& camera, int gameHeight,
                           const Texture* texture);
/// A colour in 8 bits per channel (each clamped to 0..1 and rounded).
Color8 color8(Color color);

} // namespace engine
