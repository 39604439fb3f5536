// Design note: the scene file is read here with the same limits as the scene loader (plain relative
// include names inside the scenes folder, bounded size and include depth) but without building anything:
// every string in a component that names a sprite resource counts, and so does every string in an
// animation resource a component names (animations swap sprites). A file that cannot be read adds
// nothing; the real load reports it.
#include "engine/render/Preload.h"

#include "engine/render/Renderer.h"
#include "engine/core/Resources.h"
#include "engine/reflect/SceneLoader.h"
#include "engine/render/Sprite.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>

namespace engine
{

namespace
{

namespace fs = std::filesystem;
using json = nlohmann::json;

std::optional<json> readJson(const fs::path& file)
{
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxSceneFileBytes)
        return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    json parsed = json::parse(text.str(), nullptr, false, true);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

bool isPlainInclude(const std::string& name)
{
    fs::path path(name);
    if (name.empty() || path.is_absolute() || path.extension() != ".json")
        return false;
    return std::none_of(path.begin(), path.end(),
                        [](const fs::path& part) { return part == ".." || part == "."; });
}

class SpriteNames
{
  public:
    std::vector<std::string> names;

    void scanSceneFile(const std::string& relative, int depth)
    {
        if (depth > kMaxIncludeDepth || !isPlainInclude(relative))
            return;
        std::optional<json> file = readJson(scenesRoot() / relative);
        if (file && file->is_object() && file->contains("objects"))
            scanObjects((*file)["objects"], depth);
    }

  private:
    std::set<std::string> seen_;
    std::set<std::string> animations_;

    void scanObjects(const json& list, int depth)
    {
        if (!list.is_array())
            return;
        for (const json& entry : list)
        {
            if (!entry.is_object())
                continue;
            if (entry.contains("include") && entry["include"].is_string())
                scanSceneFile(entry["include"].get<std::string>(), depth + 1);
            if (entry.contains("components"))
                scanStrings(entry["components"], true);
            if (entry.contains("children"))
                scanObjects(entry["children"], depth);
        }
    }

    void scanStrings(const json& value, bool followAnimations)
    {
        if (value.is_string())
            consider(value.get<std::string>(), followAnimations);
        else if (value.is_array() || value.is_object())
            for (const json& item : value)
                scanStrings(item, followAnimations);
    }

    void consider(const std::string& text, bool followAnimations)
    {
        if (!isSafeResourceName(text))
            return;
        if (!seen_.count(text) && findResource(text, ResourceKind::Sprite))
        {
            seen_.insert(text);
            names.push_back(text);
        }
        if (followAnimations && !animations_.count(text))
            if (auto file = findResource(text, ResourceKind::Animation))
            {
                animations_.insert(text);
                if (std::optional<json> animation = readJson(*file))
                    scanStrings(*animation, false);
            }
    }
};

} // namespace

std::vector<std::string> spriteNamesOfScene(const std::string& sceneName)
{
    SpriteNames found;
    if (isSafeResourceName(sceneName))
        found.scanSceneFile(sceneName + ".json", 0);
    return found.names;
}

void preloadScene(World& world, const std::string& sceneName)
{
    auto* renderer = world.system<Renderer>();
    const auto& order = world.buildOrder();
    if (!renderer || std::find(order.begin(), order.end(), sceneName) == order.end())
        return;
    renderer->prepareLater(world,
                           [sceneName]
                           {
                               std::vector<SpriteRef> sprites;
                               for (const std::string& name : spriteNamesOfScene(sceneName))
                                   if (SpriteRef sprite = loadSprite(name))
                                       sprites.push_back(std::move(sprite));
                               return sprites;
                           });
}

} // namespace engine
