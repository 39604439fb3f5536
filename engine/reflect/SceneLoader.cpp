// Design note: one SceneReader reads a scene file and every file it includes through a single
// LoadContext, so object ids and deferred reference steps span the includes. Key paths in messages carry
// the include chain ("objects[4] > parts/rig.json > objects[0].components[1].sprite"). Components are
// attached without their creation steps; only after the whole tree exists and every reference is
// resolved do awake and onEnable run, object by object in file order (World::awakeLoaded). Every text is
// checked for its bracket depth before nlohmann's recursive parser sees it.
#include "engine/reflect/SceneLoader.h"

#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{

/// Deepest bracket nesting of a JSON text (strings and comments skipped).
int bracketDepth(const std::string& text)
{
    int depth = 0;
    int deepest = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '"')
        {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\')
                    ++i;
        }
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '/')
            i = std::min(text.find('\n', i), text.size());
        else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*')
            i = std::min(text.find("*/", i + 2), text.size()) + 1;
        else if (c == '[' || c == '{')
            deepest = std::max(deepest, ++depth);
        else if (c == ']' || c == '}')
            --depth;
    }
    return deepest;
}

/// True for "a/b.json"-like names: relative, made of plain segments only.
bool isPlainRelativePath(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    std::stringstream segments(name);
    std::string segment;
    while (std::getline(segments, segment, '/'))
        if (segment.empty() || segment == "." || segment == "..")
            return false;
    return name.back() != '/';
}

bool isInside(const fs::path& folder, const fs::path& file)
{
    std::error_code ec;
    fs::path base = fs::weakly_canonical(folder, ec);
    fs::path target = fs::weakly_canonical(file, ec);
    if (ec)
        return false;
    return std::mismatch(base.begin(), base.end(), target.begin(), target.end()).first == base.end();
}

class SceneReader
{
  public:
    SceneReader(World& world, fs::path folder, const std::string& sceneName)
        : world_(world), folder_(std::move(folder)), sceneName_(sceneName),
          context_(world, displayName(sceneName + ".json"))
    {
    }

    void read()
    {
        try
        {
            if (!isPlainRelativePath(sceneName_) || sceneName_.find('/') != std::string::npos)
                fail("", "not a plain scene name");
            json scene = parseFile(sceneName_ + ".json", "");
            if (!scene.is_object())
                fail("", "a scene file holds an object {\"name\": ..., \"objects\": [...]}");
            for (auto it = scene.begin(); it != scene.end(); ++it)
                if (it.key() != "name" && it.key() != "objects")
                    fail(it.key(), "unknown key");
            if (scene.contains("name"))
            {
                const json& name = scene["name"];
                if (!name.is_string())
                    fail("name", "expected a string");
                if (name.get<std::string>() != sceneName_)
                    fail("name", "the scene is named '" + name.get<std::string>() + "' but its file is '" +
                                     sceneName_ + ".json'");
            }
            if (scene.contains("objects"))
                readObjectList(scene["objects"], nullptr, "objects");
            context_.keyPath.clear();
            context_.runLater();
        }
        catch (const SceneError&)
        {
            discardBuilt();
            throw;
        }
        catch (const json::exception& error)
        {
            discardBuilt();
            throw SceneError(context_.file() + ": " + context_.keyPath + ": " + error.what());
        }
        world_.awakeLoaded(created_);
    }

  private:
    void discardBuilt()
    {
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
            world_.destroy(*it);
    }

    std::string displayName(const std::string& relative) const
    {
        return (folder_.filename() / relative).generic_string();
    }

    /// Sets the context's key path to the local path under the current include chain.
    void at(const std::string& local)
    {
        context_.keyPath = prefix_.empty() ? local : (local.empty() ? prefix_ : prefix_ + " > " + local);
    }

    [[noreturn]] void fail(const std::string& local, const std::string& message)
    {
        at(local);
        context_.fail(message);
    }

    json parseFile(const std::string& relative, const std::string& local)
    {
        fs::path file = folder_ / relative;
        std::error_code ec;
        if (!fs::is_regular_file(file, ec))
            fail(local, "no file " + displayName(relative));
        if (fs::file_size(file, ec) > kMaxSceneFileBytes)
            fail(local, displayName(relative) + " is larger than " +
                            std::to_string(kMaxSceneFileBytes >> 20) + " MiB");
        std::ifstream in(file, std::ios::binary);
        std::ostringstream buffer;
        buffer << in.rdbuf();
        if (!in && !in.eof())
            fail(local, "cannot read " + displayName(relative));
        std::string text = std::move(buffer).str();
        if (bracketDepth(text) > kMaxSceneNesting)
            fail(local, "nested deeper than " + std::to_string(kMaxSceneNesting) + " levels");
        try
        {
            return json::parse(text, nullptr, true, true);
        }
        catch (const json::exception& error)
        {
            std::string what = error.what();
            if (auto cut = what.find("] "); cut != std::string::npos)
                what = what.substr(cut + 2);
            fail(local,
                 (local.empty() ? std::string() : displayName(relative) + ": ") + "syntax error: " + what);
        }
    }

    void readObjectList(const json& list, GameObject* parent, const std::string& local)
    {
        if (!list.is_array())
            fail(local, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i)
        {
            std::string entryPath = local + "[" + std::to_string(i) + "]";
            const json& entry = list[i];
            if (entry.is_object() && entry.contains("include"))
                readInclude(entry, parent, entryPath);
            else
                readObject(entry, parent, entryPath);
        }
    }

    void readInclude(const json& entry, GameObject* parent, const std::string& local)
    {
        if (entry.size() != 1)
            fail(local, "an include entry holds only \"include\"");
        const json& name = entry["include"];
        if (!name.is_string())
            fail(local + ".include", "expected a file name");
        std::string relative = name.get<std::string>();
        if (!isPlainRelativePath(relative) || !isInside(folder_, folder_ / relative))
            fail(local + ".include",
                 "'" + relative + "' is not a file inside " + folder_.filename().string());
        if (std::find(includes_.begin(), includes_.end(), relative) != includes_.end())
            fail(local + ".include", "include cycle through " + displayName(relative));
        if (static_cast<int>(includes_.size()) >= kMaxIncludeDepth)
            fail(local + ".include", "includes nested deeper than " + std::to_string(kMaxIncludeDepth));
        json included = parseFile(relative, local + ".include");

        std::string outerPrefix = prefix_;
        at(local);
        prefix_ = context_.keyPath + " > " + relative;
        includes_.push_back(relative);
        if (!included.is_object())
            fail("", "an included file holds an object {\"objects\": [...]}");
        for (auto it = included.begin(); it != included.end(); ++it)
            if (it.key() != "objects")
                fail(it.key(), "unknown key");
        if (included.contains("objects"))
            readObjectList(included["objects"], parent, "objects");
        includes_.pop_back();
        prefix_ = outerPrefix;
    }

    static constexpr const char* kObjectKeys[] = {"name",     "id",    "tag",        "active",  "position",
                                                  "rotation", "scale", "components", "children"};

    std::string readString(const json& object, const std::string& key, const std::string& local,
                           std::string fallback)
    {
        if (!object.contains(key))
            return fallback;
        if (!object[key].is_string())
            fail(local + "." + key, "expected a string");
        return object[key].get<std::string>();
    }

    Vec3 readVec3(const json& object, const std::string& key, const std::string& local, Vec3 fallback)
    {
        if (!object.contains(key))
            return fallback;
        at(local + "." + key);
        Vec3 value;
        Codec<Vec3>::read(value, object[key], context_);
        return value;
    }

    void readObject(const json& entry, GameObject* parent, const std::string& local)
    {
        if (!entry.is_object())
            fail(local, "expected an object");
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) == std::end(kObjectKeys))
                fail(local + "." + it.key(), "unknown key");

        std::string name = readString(entry, "name", local, "GameObject");
        std::string id = readString(entry, "id", local, "");
        std::string tag = readString(entry, "tag", local, "");
        bool active = true;
        if (entry.contains("active"))
        {
            if (!entry["active"].is_boolean())
                fail(local + ".active", "expected true or false");
            active = entry["active"].get<bool>();
        }
        Vec3 position = readVec3(entry, "position", local, {});
        Vec3 rotation = readVec3(entry, "rotation", local, {});
        Vec3 scale = readVec3(entry, "scale", local, {1, 1, 1});

        GameObject* object = world_.createObject(name, parent);
        if (!parent)
            roots_.push_back(object);
        created_.push_back(object);
        if (!id.empty())
        {
            at(local + ".id");
            context_.registerId(id, *object);
        }
        object->setTag(tag);
        object->setActive(active);
        object->transform().setLocalPosition(position);
        object->transform().setLocalEulerAngles(rotation);
        object->transform().setLocalScale(scale);

        if (entry.contains("components"))
        {
            const json& components = entry["components"];
            if (!components.is_array())
                fail(local + ".components", "expected a list of components");
            for (size_t i = 0; i < components.size(); ++i)
                readComponent(components[i], *object, local + ".components[" + std::to_string(i) + "]");
        }
        if (entry.contains("children"))
            readObjectList(entry["children"], object, local + ".children");
    }

    void readComponent(const json& entry, GameObject& object, const std::string& local)
    {
        if (!entry.is_object())
            fail(local, "expected a component {\"type\": ..., fields...}");
        if (!entry.contains("type") || !entry["type"].is_string())
            fail(local + ".type", "a component needs its \"type\" name");
        std::string typeName = entry["type"].get<std::string>();
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        if (!type)
            fail(local + ".type", "unknown component type '" + typeName + "'");
        for (auto it = entry.begin(); it != entry.end(); ++it)
            if (it.key() != "type" && !type->field(it.key()))
                fail(local + "." + it.key(), "'" + typeName + "' has no field '" + it.key() + "'");

        Component* component = object.attach(type->create(), false);
        for (const auto& field : type->fields)
            if (entry.contains(field.name))
            {
                at(local + "." + field.name);
                field.read(*component, entry[field.name], context_);
            }
    }

    World& world_;
    fs::path folder_;
    std::string sceneName_;
    LoadContext context_;
    std::string prefix_;
    std::vector<std::string> includes_;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> created_;
};

} // namespace

void buildSceneFile(World& world, const fs::path& scenesFolder, const std::string& sceneName)
{
    SceneReader(world, scenesFolder, sceneName).read();
}

bool loadSceneFile(World& world, const fs::path& scenesFolder, const std::string& sceneName)
{
    try
    {
        buildSceneFile(world, scenesFolder, sceneName);
        return true;
    }
    catch (const SceneError& error)
    {
        log::error(std::string("Scene file error: ") + error.what());
        return false;
    }
}

SceneBuilder sceneBuilderFor(fs::path scenesFolder)
{
    return [folder = std::move(scenesFolder)](World& world, const std::string& sceneName)
    { return loadSceneFile(world, folder, sceneName); };
}

std::vector<std::string> readBuildOrder(const fs::path& scenesFolder)
{
    fs::path file = scenesFolder / "build.json";
    std::string shown = (scenesFolder.filename() / "build.json").generic_string();
    std::ifstream in(file, std::ios::binary);
    if (!in)
    {
        log::error("Build order: cannot read " + file.string());
        return {};
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    std::string text = std::move(buffer).str();
    std::vector<std::string> names;
    json order = bracketDepth(text) > kMaxSceneNesting ? json() : json::parse(text, nullptr, false, true);
    if (order.is_object() && order.contains("scenes") && order["scenes"].is_array())
        for (const json& name : order["scenes"])
        {
            if (!name.is_string() || !isPlainRelativePath(name.get<std::string>()) ||
                name.get<std::string>().find('/') != std::string::npos)
            {
                log::error("Build order: " + shown + ": scenes: every entry is a plain scene name");
                return {};
            }
            names.push_back(name.get<std::string>());
        }
    else
    {
        log::error("Build order: " + shown + " must hold {\"scenes\": [\"Name\", ...]}");
        return {};
    }
    return names;
}

} // namespace engine
