// The scene's files are scanned and its sprite files read on a thread of their own (about 7 ms for
// "Main"); the first frame after they are all read takes them into the sprite cache, which belongs to
// the main thread, and hands them to the renderer. A sprite already cached is used as it is.
#include "engine/render/Preload.h"

#include "engine/render/Renderer.h"
#include "engine/render/Sprite.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>

namespace engine
{

void preloadScene(World& world, const std::string& sceneName)
{
    auto* renderer = world.system<Renderer>();
    const auto& order = world.buildOrder();
    if (!renderer || !renderer->sceneSpriteNames() ||
        std::find(order.begin(), order.end(), sceneName) == order.end())
        return;
    auto reading = std::make_shared<std::future<std::vector<SpriteRef>>>(
        std::async(std::launch::async,
                   [sceneName, names = renderer->sceneSpriteNames()]
                   {
                       std::vector<SpriteRef> sprites;
                       for (const std::string& name : names(sceneName))
                           if (SpriteRef sprite = readSpriteResource(name))
                               sprites.push_back(std::move(sprite));
                       return sprites;
                   }));
    renderer->prepareLater(world,
                           [reading]() -> std::optional<std::vector<SpriteRef>>
                           {
                               if (reading->wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                                   return std::nullopt;
                               std::vector<SpriteRef> sprites = reading->get();
                               for (SpriteRef& sprite : sprites)
                                   sprite = cacheSprite(std::move(sprite));
                               return sprites;
                           });
}

} // namespace engine
