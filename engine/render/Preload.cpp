#include "engine/render/Preload.h"

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>

namespace engine
{

void preloadScene(World& world, const std::string& sceneName)
{
    auto* renderer = world.system<Renderer>();
    const auto& order = world.buildOrder();
    if (!renderer || !renderer->sceneSpriteNames() ||
        std::find(order.begin(), order.end(), sceneName) == order.end())
        return;
    renderer->prepareLater(world,
                           [sceneName, names = renderer->sceneSpriteNames()]
                           {
                               std::vector<SpriteRef> sprites;
                               for (const std::string& name : names(sceneName))
                                   if (SpriteRef sprite = loadSprite(name))
                                       sprites.push_back(std::move(sprite));
                               return sprites;
                           });
}

} // namespace engine
