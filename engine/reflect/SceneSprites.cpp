// Design note: the scene file is read here with the same limits as the scene loader (plain relative
// include names inside the scenes folder, regular files of bounded size, include depth and included
// files) but without building anything: every string in a component that names a sprite resource
// counts, and so does every string in an animation resource a component names (animations swap
// sprites). A file that cannot be read adds nothing; the real load reports it.
#include "engine/reflect/SceneSprites.h"

#include "engine/core/FileRead.h"
#include "engine/core/Resources.h"
#include "engine/core/ValueText.h"
#include "engine/reflect/SceneLoader.h"

#include <algorithm>
#include <optional>
#include <set>

namespace engine
{

namespace
{

namespace fs = std::filesystem;
std::optional<Value> readData(const fs::path& file)
{
    std::optional<std::string> text = readRegularFile(file, kMaxSceneFileBytes);
    if (!text)
        return std::nullopt;
    std::string error;
    return parseValueText(*text, {.comments = true, .maxDepth = kMaxSceneNesting}, error);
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
        if (depth > kMaxIncludeDepth || !isPlainInclude(relative) || ++filesRead_ > kMaxSceneIncludes + 1)
            return;
        std::optional<Value> file = readData(scenesRoot() / relative);
        if (const Value* objects = file ? file->find("objects") : nullptr)
            scanObjects(*objects, depth);
    }

  private:
    std::set<std::string> seen_;
    std::set<std::string> animations_;
    /// Scene files read so far (the scene's own and its includes), bounded as the loader bounds them.
    int filesRead_ = 0;

    void scanObjects(const Value& list, int depth)
    {
        if (!list.isArray())
            return;
        for (const Value& entry : list.asArray())
        {
            if (const Value* include = entry.find("include"); include && include->isString())
                scanSceneFile(include->asString(), depth + 1);
            if (const Value* components = entry.find("components"))
                scanStrings(*components, true);
            if (const Value* children = entry.find("children"))
                scanObjects(*children, depth);
        }
    }

    void scanStrings(const Value& value, bool followAnimations)
    {
        if (value.isString())
            consider(value.asString(), followAnimations);
        else if (value.isArray())
            for (const Value& item : value.asArray())
                scanStrings(item, followAnimations);
        else if (value.isObject())
            for (const auto& [key, item] : value.asObject())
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
                if (std::optional<Value> animation = readData(*file))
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

} // namespace engine
