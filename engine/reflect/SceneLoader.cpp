// Design note: one SceneReader reads a scene file and every file it includes through a single
// LoadContext, so object ids and deferred reference steps span the includes. Key paths in messages carry
// the include chain ("objects[4] > parts/rig.json > objects[0].components[1].sprite"). Components are
// attached without their creation steps; only after the whole tree exists and every reference is
// resolved do awake and onEnable run, object by object in file order (World::awakeLoaded). Every text is
// checked for its bracket depth before the parser sees it.
#include "engine/reflect/SceneLoader.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/reflect/Json.h"

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

/// Deepest bracket nesting of a JSON text (strings and comments skipped).
int bracketDepth(const std::string& text)
{
    // Counts without recursion and does not check that brackets match; that is left to the parser.
    // `{"a": [1]}` gives 2.
    int depth = 0;
    int deepest = 0;
    // The skipping branches leave i on the last character they consumed, and this increment steps
    // past it. An unclosed comment makes find return npos, and std::min turns that into
    // text.size(); otherwise adding to npos would wrap to 0 and start the scan again.
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c == '"')
        {
            // An escaped character is skipped together with its backslash, so `"\"["` is one
            // string and its bracket does not count.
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
    // Empty segments catch "a//b". getline yields no empty piece after a final '/', so "a/" gives
    // just "a" and needs the separate test at the end.
    std::stringstream segments(name);
    std::string segment;
    while (std::getline(segments, segment, '/'))
        if (segment.empty() || segment == "." || segment == "..")
            return false;
    return name.back() != '/';
}

// Compares resolved paths, so a symbolic link that leads out of the folder does not count as
// inside.
bool isInside(const fs::path& folder, const fs::path& file)
{
    std::error_code ec;
    fs::path base = fs::weakly_canonical(folder, ec);
    fs::path target = fs::weakly_canonical(file, ec);
    if (ec)
        return false;
    // The comparison goes by path component, not by character: "scenes2/a.json" is not inside
    // "scenes". The folder itself does count as inside.
    return std::mismatch(base.begin(), base.end(), target.begin(), target.end()).first == base.end();
}

// Serves one read() call: the counters, the object lists and the context are not reset afterwards.
// prefix_, includes_ and includesInFile_ act as stacks that follow the include being read.
class SceneReader
{
  public:
    // The initializer of context_ calls displayName, which reads folder_. Members are initialized
    // in the order of their declaration, so folder_ must stay declared before context_.
    SceneReader(World& world, fs::path folder, const std::string& sceneName)
        : world_(world), folder_(std::move(folder)), sceneName_(sceneName),
          context_(world, displayName(sceneName + ".json"))
    {
    }

    void read()
    {
        try
        {
            // The name becomes a file name in the scenes folder itself, so a '/' is refused here
            // although includes may use one.
            if (!isPlainRelativePath(sceneName_) || sceneName_.find('/') != std::string::npos)
                fail("", "not a plain scene name");
            Value scene = parseFile(sceneName_ + ".json", "");
            if (!scene.isObject())
                fail("", "a scene file holds an object {\"name\": ..., \"objects\": [...]}");
            // A misspelled key stops the load instead of being ignored.
            for (const auto& [key, unused] : scene.asObject())
                if (key != "name" && key != "objects")
                    fail(key, "unknown key");
            // The name may be left out, but when present it must equal the file's name, so a
            // copied file with its old name inside is reported.
            if (const Value* name = scene.find("name"))
            {
                if (!name->isString())
                    fail("name", "expected a string");
                if (name->asString() != sceneName_)
                    fail("name", "the scene is named '" + name->asString() + "' but its file is '" +
                                     sceneName_ + ".json'");
            }
            if (const Value* objects = scene.find("objects"))
                readObjectList(*objects, nullptr, "objects");
            // References wait until here because a component may name an id that is read later,
            // even in another include. The key path is cleared so that these steps do not start
            // with the place of the last entry read.
            context_.keyPath.clear();
            context_.runLater();
        }
        catch (const SceneError&)
        {
            // Objects were created in the world while reading, so a failed scene has to take them
            // out again before the error goes on to the caller.
            discardBuilt();
            throw;
        }
        // Reached only when the tree is complete and the references are resolved. created_ lists a
        // parent before its children, because readObject records an object before it descends.
        world_.awakeLoaded(created_);
    }

  private:
    // Goes from the newest root to the oldest. roots_ holds the objects created without a parent,
    // so children get no destroy call of their own.
    void discardBuilt()
    {
        for (auto it = roots_.rbegin(); it != roots_.rend(); ++it)
            world_.destroy(*it);
    }

    // Shows the path from the scenes folder's own name on: for a folder /data/scenes, "a.json"
    // becomes "scenes/a.json". The messages thus do not depend on where the folder lies.
    std::string displayName(const std::string& relative) const
    {
        return (folder_.filename() / relative).generic_string();
    }

    /// Sets the context's key path to the local path under the current include chain.
    void at(const std::string& local)
    {
        // With the prefix "objects[4] > parts/rig.json" and the local path "objects[0].id" the
        // result is both, joined by " > ". If either is empty, the other stands alone.
        context_.keyPath = prefix_.empty() ? local : (local.empty() ? prefix_ : prefix_ + " > " + local);
    }

    // Callers go on to use what they have just tested, such as a type pointer, without an else
    // branch. That holds only because this does not return.
    [[noreturn]] void fail(const std::string& local, const std::string& message)
    {
        at(local);
        context_.fail(message);
    }

    // The local path is the place to blame in the file that asked for this one; it is empty for
    // the scene file itself.
    Value parseFile(const std::string& relative, const std::string& local)
    {
        fs::path file = folder_ / relative;
        std::error_code ec;
        if (!fs::exists(file, ec))
            fail(local, "no file " + displayName(relative));
        std::string problem;
        std::optional<std::string> read = readRegularFile(file, kMaxSceneFileBytes, &problem);
        if (!read)
            fail(local, displayName(relative) + ": " + problem);
        std::string text = std::move(*read);
        // Has to come before parseJson, so that the nesting the parser meets is bounded.
        if (bracketDepth(text) > kMaxSceneNesting)
            fail(local, "nested deeper than " + std::to_string(kMaxSceneNesting) + " levels");
        std::string error;
        std::optional<Value> parsed = parseJson(text, {.comments = true}, error);
        if (!parsed)
        {
            // Drops the start of the parser's message up to the first "] ", since fail adds the
            // location in its own form.
            if (auto cut = error.find("] "); cut != std::string::npos)
                error = error.substr(cut + 2);
            // For an include the key path still points at the entry in the outer file, so the name
            // of the broken file is put in front of the message.
            fail(local,
                 (local.empty() ? std::string() : displayName(relative) + ": ") + "syntax error: " + error);
        }
        return std::move(*parsed);
    }

    // Calls itself through readObject and readInclude. A null parent means the top level of the
    // scene.
    void readObjectList(const Value& list, GameObject* parent, const std::string& local)
    {
        if (!list.isArray())
            fail(local, "expected a list of objects");
        for (size_t i = 0; i < list.size(); ++i)
        {
            std::string entryPath = local + "[" + std::to_string(i) + "]";
            const Value& entry = list[i];
            // Objects from an include get the parent of the include entry and are created at its
            // position in the list, as if they were written there.
            if (entry.contains("include"))
                readInclude(entry, parent, entryPath);
            else
                readObject(entry, parent, entryPath);
        }
    }

    void readInclude(const Value& entry, GameObject* parent, const std::string& local)
    {
        if (entry.size() != 1)
            fail(local, "an include entry holds only \"include\"");
        const Value& name = *entry.find("include");
        if (!name.isString())
            fail(local + ".include", "expected a file name");
        std::string relative = name.asString();
        // The first test looks at the spelling alone; the second resolves the path on disk and so
        // also catches links.
        if (!isPlainRelativePath(relative) || !isInside(folder_, folder_ / relative))
            fail(local + ".include",
                 "'" + relative + "' is not a file inside " + folder_.filename().string());
        // The list holds the open chain, not every file read so far. Including the same part twice
        // side by side is fine, while a part that includes itself, directly or through others, is
        // refused.
        if (std::find(includes_.begin(), includes_.end(), relative) != includes_.end())
            fail(local + ".include", "include cycle through " + displayName(relative));
        if (static_cast<int>(includes_.size()) >= kMaxIncludeDepth)
            fail(local + ".include", "includes nested deeper than " + std::to_string(kMaxIncludeDepth));
        // Counts the entries of the file that holds this one. On its own it would not bound the
        // total: if each file includes the next one ten times, three levels already make 10 + 100
        // + 1000 reads. The counter for the whole scene, which is not lowered again, covers that.
        if (++includesInFile_.back() > kMaxIncludesPerFile)
            fail(local + ".include",
                 "more than " + std::to_string(kMaxIncludesPerFile) + " includes in one file");
        if (++includesRead_ > kMaxSceneIncludes)
            fail(local + ".include",
                 "more than " + std::to_string(kMaxSceneIncludes) + " includes in one scene");
        // Parsed before the prefix changes, so a missing or broken file is reported at the include
        // entry that named it.
        Value included = parseFile(relative, local + ".include");

        // From here on messages are placed inside the included file. The scene's "objects[4]"
        // becomes the prefix "objects[4] > parts/rig.json".
        std::string outerPrefix = prefix_;
        at(local);
        prefix_ = context_.keyPath + " > " + relative;
        includes_.push_back(relative);
        includesInFile_.push_back(0);
        if (!included.isObject())
            fail("", "an included file holds an object {\"objects\": [...]}");
        // Unlike a scene file, an included file may not carry a "name".
        for (const auto& [key, unused] : included.asObject())
            if (key != "objects")
                fail(key, "unknown key");
        if (const Value* objects = included.find("objects"))
            readObjectList(*objects, parent, "objects");
        // Undoes the pushes above, so that the next entry of the outer file sees its own chain and
        // count. A failure skips this, which does no harm because the exception ends the whole
        // read.
        includes_.pop_back();
        includesInFile_.pop_back();
        prefix_ = outerPrefix;
    }

    // The keys that readObject accepts. A key newly read there must be added here too, or files
    // using it are refused.
    static constexpr const char* kObjectKeys[] = {"name",     "id",    "tag",        "active",  "position",
                                                  "rotation", "scale", "components", "children"};

    // The fallback stands in for an absent key only; a key that is present with another kind of
    // value is an error.
    std::string readString(const Value& object, const std::string& key, const std::string& local,
                           std::string fallback)
    {
        const Value* value = object.find(key);
        if (!value)
            return fallback;
        if (!value->isString())
            fail(local + "." + key, "expected a string");
        return value->asString();
    }

    Vec3 readVec3(const Value& object, const std::string& key, const std::string& local, Vec3 fallback)
    {
        const Value* data = object.find(key);
        if (!data)
            return fallback;
        // Codec reports problems through the context, so the key path has to be set before the
        // call.
        at(local + "." + key);
        Vec3 value;
        Codec<Vec3>::read(value, *data, context_);
        return value;
    }

    void readObject(const Value& entry, GameObject* parent, const std::string& local)
    {
        if (!entry.isObject())
            fail(local, "expected an object");
        for (const auto& [key, unused] : entry.asObject())
            if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), key) == std::end(kObjectKeys))
                fail(local + "." + key, "unknown key");

        // The object's plain values are read and checked before it is created, so an error in one
        // of them leaves no half-configured object.
        std::string name = readString(entry, "name", local, "GameObject");
        std::string id = readString(entry, "id", local, "");
        std::string tag = readString(entry, "tag", local, "");
        bool active = true;
        if (const Value* flag = entry.find("active"))
        {
            if (!flag->isBool())
                fail(local + ".active", "expected true or false");
            active = flag->asBool();
        }
        Vec3 position = readVec3(entry, "position", local, {});
        Vec3 rotation = readVec3(entry, "rotation", local, {});
        Vec3 scale = readVec3(entry, "scale", local, {1, 1, 1});
        // created_ spans the includes, so the limit holds for the scene as a whole. It is tested
        // before creation: with the limit already reached, the next entry fails.
        if (static_cast<int>(created_.size()) >= kMaxSceneObjects)
            fail(local, "more than " + std::to_string(kMaxSceneObjects) + " objects in one scene");

        GameObject* object = world_.createObject(name, parent);
        // Recorded right after creation, so that discardBuilt also finds this object when one of
        // its components or children fails.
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
        // Placement is relative to the parent, since the local setters are used.
        object->transform().setLocalPosition(position);
        object->transform().setLocalEulerAngles(rotation);
        object->transform().setLocalScale(scale);

        if (const Value* components = entry.find("components"))
        {
            if (!components->isArray())
                fail(local + ".components", "expected a list of components");
            for (size_t i = 0; i < components->size(); ++i)
                readComponent((*components)[i], *object, local + ".components[" + std::to_string(i) + "]");
        }
        // Children come after the object's own components, which gives the file order that
        // created_ passes on.
        if (const Value* children = entry.find("children"))
            readObjectList(*children, object, local + ".children");
    }

    // Checks the type and every key before it attaches anything, so an unknown field is reported
    // before the component exists.
    void readComponent(const Value& entry, GameObject& object, const std::string& local)
    {
        if (!entry.isObject())
            fail(local, "expected a component {\"type\": ..., fields...}");
        const Value* typeValue = entry.find("type");
        if (!typeValue || !typeValue->isString())
            fail(local + ".type", "a component needs its \"type\" name");
        const std::string& typeName = typeValue->asString();
        const TypeInfo* type = TypeRegistry::instance().find(typeName);
        if (!type)
            fail(local + ".type", "unknown component type '" + typeName + "'");
        for (const auto& [key, unused] : entry.asObject())
            if (key != "type" && !type->field(key))
                fail(local + "." + key, "'" + typeName + "' has no field '" + key + "'");

        Component* component = object.attach(type->create(), false);
        // Goes through the fields in the order the type lists them, not in the order of the file.
        // A field absent from the file keeps the value that create() gave it.
        for (const auto& field : type->fields)
            if (const Value* data = entry.find(field.name))
            {
                at(local + "." + field.name);
                field.read(*component, *data, context_);
            }
    }

    World& world_;
    fs::path folder_;
    std::string sceneName_;
    // Shared by the scene and its includes, so an id from one file can be referred to in another.
    LoadContext context_;
    std::string prefix_;
    std::vector<std::string> includes_;
    /// Include entries met so far in each file of the current chain, the scene's own first.
    std::vector<int> includesInFile_{0};
    int includesRead_ = 0;
    std::vector<GameObject*> roots_;
    std::vector<GameObject*> created_;
};

} // namespace

// Lets SceneError reach the caller, for those who want to handle the message themselves.
// loadSceneFile is the variant that logs it.
void buildSceneFile(World& world, const fs::path& scenesFolder, const std::string& sceneName)
{
    SceneReader(world, scenesFolder, sceneName).read();
}

// A SceneError becomes a log line and false; by then read() has already discarded what it built.
// Other exceptions pass through.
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
    // The folder is moved into the function object, so the builder does not depend on the caller's
    // path staying alive.
    return [folder = std::move(scenesFolder)](World& world, const std::string& sceneName)
    { return loadSceneFile(world, folder, sceneName); };
}

// The list is taken whole or not at all: one bad entry gives an empty result, even if good names
// came before it. An empty "scenes" list gives the same result, but without a log line.
std::vector<std::string> readBuildOrder(const fs::path& scenesFolder)
{
    fs::path file = scenesFolder / "build.json";
    std::string shown = (scenesFolder.filename() / "build.json").generic_string();
    std::string problem;
    std::optional<std::string> read = readRegularFile(file, kMaxBuildOrderBytes, &problem);
    if (!read)
    {
        log::error("Build order: cannot read " + file.string() + ": " + problem);
        return {};
    }
    const std::string text = std::move(*read);
    std::vector<std::string> names;
    std::string error;
    std::optional<Value> order;
    // Text nested too deeply is not parsed. order then stays empty and ends in the same message as
    // text that does not parse.
    if (bracketDepth(text) <= kMaxSceneNesting)
        order = parseJson(text, {.comments = true}, error);
    const Value* scenes = order ? order->find("scenes") : nullptr;
    if (scenes && scenes->isArray())
        for (const Value& name : scenes->asArray())
        {
            // The same rule that SceneReader::read applies to a scene name. Whether the scene's
            // file exists is not checked here.
            if (!name.isString() || !isPlainRelativePath(name.asString()) ||
                name.asString().find('/') != std::string::npos)
            {
                log::error("Build order: " + shown + ": scenes: every entry is a plain scene name");
                return {};
            }
            names.push_back(name.asString());
        }
    else
    {
        log::error("Build order: " + shown + " must hold {\"scenes\": [\"Name\", ...]}");
        return {};
    }
    return names;
}

} // namespace engine
