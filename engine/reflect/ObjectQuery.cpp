// Design note: paths are parsed once (scripts check every line before they run) and resolved each time
// they are read, because objects come and go. A read walks from the object to a value in three steps:
// an object field or a component's registered field gives a Value, then member names and indices
// walk into it. The object fields are one table, so dumps and scripts see the same names and values.
#include "engine/reflect/ObjectQuery.h"

#include "engine/core/Component.h"
#include "engine/core/Game.h"
#include "engine/core/Registry.h"
#include "engine/reflect/Json.h"
#include "engine/services/Audio.h"
#include "engine/services/Preferences.h"

#include <functional>
#include <map>

namespace engine
{

namespace
{

// Leaves pos on the first character after the digits. At most six digits are taken, so the largest
// index is 999999 and std::stoi cannot overflow. A sign is not a digit, so "-1" ends in the same
// error as a missing number, and callers never see a negative index.
int readIndex(const std::string& text, size_t& pos)
{
    size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos])))
        ++pos;
    if (start == pos || pos - start > 6)
        throw std::invalid_argument("expected a child or list index in '" + text + "'");
    return std::stoi(text.substr(start, pos - start));
}

/// Reads the root name (quoted, `#Type` or bare) up to the first '/' or '.'; true when it was quoted.
bool readRoot(const std::string& text, size_t& pos, ObjectPath& path)
{
    // Reading text[0] relies on parseObjectPath having rejected empty text before the call.
    if (text[0] != '"')
    {
        if (text[0] == '#')
        {
            path.root = ObjectPath::Root::Type;
            pos = 1;
        }
        // A bare name ends at '.' or '/' alone, so spaces and brackets stay part of it.
        // `#Button/1.tag` gives the type name "Button" and leaves pos on the '/'.
        size_t start = pos;
        while (pos < text.size() && text[pos] != '.' && text[pos] != '/')
            ++pos;
        path.name = text.substr(start, pos - start);
        return false;
    }
    // Inside quotes '.' and '/' are ordinary characters. A backslash takes the next character as
    // it is, so `"a\"b"` names the object a"b. A leading '#' in quotes does not select a type.
    for (pos = 1; pos < text.size() && text[pos] != '"'; ++pos)
    {
        if (text[pos] == '\\' && pos + 1 < text.size())
            ++pos;
        path.name += text[pos];
    }
    if (pos >= text.size())
        throw std::invalid_argument("a quote is not closed in '" + text + "'");
    ++pos;
    return true;
}

/// Turns a bare root word followed by a field into game, scene, pref or music.
void readSpecialRoot(const std::string& text, size_t pos, ObjectPath& path)
{
    static const std::map<std::string, ObjectPath::Root> special = {{"game", ObjectPath::Root::Game},
                                                                    {"scene", ObjectPath::Root::Scene},
                                                                    {"pref", ObjectPath::Root::Pref},
                                                                    {"music", ObjectPath::Root::Music}};
    auto it = special.find(path.name);
    // The word is special only when a '.' follows directly. Plain `game`, or `game/0.name`, still
    // means an object called "game".
    if (it == special.end() || pos >= text.size() || text[pos] != '.')
        return;
    path.root = it->second;
    if (path.root != ObjectPath::Root::Pref)
        return;
    // The key is the whole rest of the text, dots and slashes included: `pref.audio.volume` asks
    // for the key "audio.volume". pos is not advanced, which is why parseObjectPath returns right
    // after this for a preference.
    path.name = text.substr(pos + 1);
    if (path.name.empty())
        throw std::invalid_argument("no preference key in '" + text + "'");
}

// Expects pos on the '.' before the segment and leaves it after the name and its indices.
// `.grid[2][0].x` gives the name "grid" with indices {2, 0} and stops on the next '.'.
PathSegment readSegment(const std::string& text, size_t& pos)
{
    PathSegment segment;
    size_t start = ++pos;
    // A '/' does not end the name here, so child indices have to come before the first segment.
    while (pos < text.size() && text[pos] != '.' && text[pos] != '[')
        ++pos;
    segment.name = text.substr(start, pos - start);
    if (segment.name.empty())
        throw std::invalid_argument("an empty field name in '" + text + "'");
    while (pos < text.size() && text[pos] == '[')
    {
        ++pos;
        segment.indices.push_back(readIndex(text, pos));
        if (pos >= text.size() || text[pos] != ']')
            throw std::invalid_argument("expected ']' in '" + text + "'");
        ++pos;
    }
    return segment;
}

// Finds the component that a segment such as `AudioSource[1]` means, or null when the object
// carries too few of that type.
Component* componentOf(const GameObject& object, const PathSegment& segment)
{
    int wanted = segment.indices.empty() ? 0 : segment.indices[0];
    // The countdown runs only on components whose type name matches, because && skips the
    // decrement otherwise. For [1] the first match lowers wanted from 1 to 0 and the second match
    // is returned.
    for (Component* component : object.components())
        if (component->typeName() == segment.name && wanted-- == 0)
            return component;
    return nullptr;
}

/// Walks member names and indices into a value; vectors answer x/y/z/w and r/g/b/a.
Value walk(Value value, const std::vector<PathSegment>& segments, size_t from,
           const std::vector<int>& firstIndices)
{
    // Only the upper bound needs a test: indices come from readIndex or from the axes table, and
    // neither yields a negative number.
    auto index = [](Value& current, int i)
    {
        if (!current.isArray() || i >= static_cast<int>(current.size()))
            throw QueryError("no entry [" + std::to_string(i) + "] in " + writeJson(current));
        // The entry is made into its own Value first, since the assignment replaces the list that
        // holds it.
        current = Value(current[static_cast<size_t>(i)]);
    };
    // These indices belong to the segment that already produced the value, so they apply before
    // the later segments. For `position[1]` the caller passes {1} and the loop over segments has
    // nothing left to do.
    for (int i : firstIndices)
        index(value, i);
    for (size_t s = from; s < segments.size(); ++s)
    {
        const PathSegment& segment = segments[s];
        static const std::map<std::string, int> axes = {{"x", 0}, {"y", 1}, {"z", 2}, {"w", 3},
                                                        {"r", 0}, {"g", 1}, {"b", 2}, {"a", 3}};
        // A real member wins over the built-in words, so a record with its own "count" or "x"
        // answers with that. On a list, `.z` is the same as [2] and fails in the same way when the
        // list has two entries.
        if (const Value* member = value.find(segment.name))
            value = Value(*member);
        else if (value.isArray() && (segment.name == "count" || segment.name == "length"))
            value = value.size();
        else if (value.isArray() && axes.count(segment.name))
            index(value, axes.at(segment.name));
        else
            throw QueryError("no member '" + segment.name + "' in " + writeJson(value));
        for (int i : segment.indices)
            index(value, i);
    }
    return value;
}

// Reads a field of the game, scene or music root. front() is valid because parseObjectPath demands
// exactly one segment for these roots.
Value worldValue(World& world, const ObjectPath& path)
{
    const std::string& field = path.segments.front().name;
    switch (path.root)
    {
    case ObjectPath::Root::Game:
        if (field == "time")
            return world.time();
        if (field == "frame")
            return world.frameCount();
        throw QueryError("game has time and frame");
    case ObjectPath::Root::Scene:
        if (field == "name")
            return world.sceneName();
        if (field == "time")
            return world.sceneTime();
        if (field == "index")
            return world.sceneIndex();
        if (field == "loads")
            return world.sceneLoads();
        throw QueryError("scene has name, time, index and loads");
    // This is the music root: readValue deals with names, types and preferences before it calls
    // here.
    default:
        if (field == "current")
            return currentMusic(world);
        throw QueryError("music has current");
    }
}

/// A registered field of a component on the object: SEGMENT.FIELD, or after a #Type root just FIELD.
Value componentValue(const GameObject& object, const ObjectPath& path)
{
    const PathSegment& first = path.segments.front();
    size_t next = 1;
    Component* component = componentOf(object, first);
    // After a #Type root the first segment may already be the field. For `#AudioSource.volume` no
    // component is called "volume", so the type from the root is used and next drops to 0. A
    // component type matching the segment takes precedence over this shortcut.
    if (!component && path.root == ObjectPath::Root::Type)
    {
        component = componentOf(object, PathSegment{path.name, {}});
        next = 0;
    }
    if (!component)
        throw QueryError("'" + object.path() + "' has no field or component '" + first.name + "'");
    // Reached when the path stops at the component, as in `Player.AudioSource`: next is 1 and
    // there is just one segment.
    if (next >= path.segments.size())
        throw QueryError("name a field of " + component->typeName());
    const PathSegment& fieldSegment = path.segments[next];
    const FieldOf<Component>* field =
        component->typeInfo() ? component->typeInfo()->field(fieldSegment.name) : nullptr;
    if (!field)
        throw QueryError("'" + component->typeName() + "' has no field '" + fieldSegment.name + "'");
    // The field becomes a Value first. walk then applies the indices written after the field name
    // and goes on with the segment behind it.
    return walk(field->write(*component), path.segments, next + 1, fieldSegment.indices);
}

using ObjectFieldReader = std::function<Value(const GameObject&)>;

/// Every object field by its name, aliases included.
const std::map<std::string_view, ObjectFieldReader>& objectFields()
{
    // Built once, on the first call. The keys are views of string literals, so they stay valid for
    // the whole run; a key made from a temporary string would dangle.
    static const std::map<std::string_view, ObjectFieldReader> fields = []
    {
        // Turns a Transform getter into a reader, so that the placement fields share one
        // conversion from Vec3 to Value.
        auto vec = [](Vec3 (Transform::*get)() const)
        { return [get](const GameObject& o) { return Codec<Vec3>::write((o.transform().*get)()); }; };
        std::map<std::string_view, ObjectFieldReader> table = {
            {"name", [](const GameObject& o) { return Value(o.name()); }},
            {"path", [](const GameObject& o) { return Value(o.path()); }},
            {"tag", [](const GameObject& o) { return Value(o.tag()); }},
            {"activeSelf", [](const GameObject& o) { return Value(o.activeSelf()); }},
            {"activeInHierarchy", [](const GameObject& o) { return Value(o.activeInHierarchy()); }},
            {"persistent", [](const GameObject& o) { return Value(o.persistent()); }},
            {"asleep", [](const GameObject& o) { return Value(o.asleep()); }},
            {"position", vec(&Transform::position)},
            {"rotation", vec(&Transform::eulerAngles)},
            {"scale", vec(&Transform::localScale)},
            {"lossyScale", vec(&Transform::lossyScale)},
            {"localPosition", vec(&Transform::localPosition)},
            {"localRotation", vec(&Transform::localEulerAngles)},
            {"childCount", [](const GameObject& o) { return Value(o.childCount()); }},
        };
        // An alias gets a copy of the reader of its target. The target must already be in the
        // table above, since at() throws for an unknown name. Note that "active" follows the
        // hierarchy, not the object's own flag.
        for (auto [alias, name] :
             {std::pair<std::string_view, std::string_view>{"active", "activeInHierarchy"},
              {"eulerAngles", "rotation"},
              {"localEulerAngles", "localRotation"},
              {"localScale", "scale"}})
            table.emplace(alias, table.at(name));
        // Having an object to ask is already the answer. The false case comes from readValue, when
        // no object is found.
        table.emplace("exists", [](const GameObject&) { return Value(true); });
        return table;
    }();
    return fields;
}

} // namespace

bool ObjectPath::isObject() const
{
    // The special roots are excluded even without segments, because they name no object.
    return (root == Root::Name || root == Root::Type) && segments.empty();
}

std::string ObjectPath::describeObject() const
{
    std::string text = root == Root::Type ? "object with #" + name : "'" + name + "'";
    for (int k : children)
        text += "/" + std::to_string(k);
    return text;
}

// Works from left to right: root, child indices, then segments. `"Main Menu"/2.position.x` gives
// the name "Main Menu", children {2} and the segments "position" and "x". Text left over after
// that is an error.
ObjectPath parseObjectPath(const std::string& text)
{
    if (text.empty())
        throw std::invalid_argument("expected a path");
    ObjectPath path;
    size_t pos = 0;
    bool quoted = readRoot(text, pos, path);
    if (path.name.empty())
        throw std::invalid_argument("no object name in '" + text + "'");
    // Quoting switches the special words off, so `"game".time` asks an object named "game".
    if (!quoted && path.root == ObjectPath::Root::Name)
        readSpecialRoot(text, pos, path);
    if (path.root == ObjectPath::Root::Pref)
        return path;
    while (pos < text.size() && text[pos] == '/')
    {
        ++pos;
        path.children.push_back(readIndex(text, pos));
    }
    while (pos < text.size() && text[pos] == '.')
        path.segments.push_back(readSegment(text, pos));
    if (pos != text.size())
        throw std::invalid_argument("unexpected '" + text.substr(pos) + "' in '" + text + "'");
    // Game, scene and music take one field and nothing behind it, so `game.time.x` is refused
    // here. worldValue depends on this.
    if (path.root != ObjectPath::Root::Name && path.root != ObjectPath::Root::Type &&
        path.segments.size() != 1)
        throw std::invalid_argument("expected " + path.name + ".FIELD in '" + text + "'");
    return path;
}

GameObject* findObject(const World& world, const ObjectPath& path, bool includeInactive)
{
    GameObject* object = nullptr;
    GameObject* inactive = nullptr;
    // The visitor has no way to stop the visit, so once an active match is found the remaining
    // calls return at once. The first inactive match is kept aside as a fallback.
    if (path.root == ObjectPath::Root::Type)
        world.visit(
            [&](GameObject& candidate)
            {
                if (object || !candidate.getComponent(std::string_view(path.name)))
                    return;
                if (candidate.activeInHierarchy())
                    object = &candidate;
                else if (!inactive)
                    inactive = &candidate;
            });
    else
    {
        object = world.find(path.name);
        if (!object && includeInactive)
        {
            std::vector<GameObject*> all = world.findAll(path.name);
            inactive = all.empty() ? nullptr : all.front();
        }
    }
    if (!object && includeInactive)
        object = inactive;
    // Once a step gives null the rest stay null. The active preference above applies to the root
    // object alone; a child reached here may be inactive, and readValue checks that itself.
    for (int k : path.children)
        object = object ? object->child(k) : nullptr;
    return object;
}

// Kept apart from the field table because a std::map sorts by name, while this list fixes the
// order of output. A name added here also needs a reader in objectFields.
const std::vector<std::string_view>& objectFieldNames()
{
    static const std::vector<std::string_view> names = {
        "name",     "path",  "tag",        "activeSelf",    "activeInHierarchy", "persistent", "position",
        "rotation", "scale", "lossyScale", "localPosition", "localRotation",     "childCount"};
    return names;
}

std::optional<Value> objectField(const GameObject& object, std::string_view name)
{
    const auto& fields = objectFields();
    auto it = fields.find(name);
    // Having no value is not an error at this point: readValue goes on to look for a component of
    // that name.
    if (it == fields.end())
        return std::nullopt;
    return it->second(object);
}

Value readValue(World& world, const ObjectPath& path)
{
    if (path.root == ObjectPath::Root::Pref)
    {
        PreferenceStore* store = world.service<PreferenceStore>();
        if (!store)
            throw QueryError("no preference store");
        // A missing key gives a null value rather than an error, so scripts can test for absence.
        if (!store->hasKey(path.name))
            return Value();
        const std::string text = store->getString(path.name);
        // When the text comes back empty, the integer stored under the key is returned instead.
        return text.empty() ? Value(store->getInt(path.name)) : Value(text);
    }
    if (path.segments.empty())
        throw QueryError("name a field of " + path.describeObject());
    if (path.root != ObjectPath::Root::Name && path.root != ObjectPath::Root::Type)
        return worldValue(world, path);

    const PathSegment& first = path.segments.front();
    // These three fields, when they are the whole field path, may be asked of an inactive object.
    // `Door.active` then answers false, while `Door.position` on the same object throws.
    bool lifeField = path.segments.size() == 1 &&
                     (first.name == "exists" || first.name == "active" || first.name == "activeSelf");
    GameObject* object = findObject(world, path, lifeField);
    if (!object)
    {
        if (first.name == "exists")
            return false;
        throw QueryError("no " + std::string(lifeField ? "" : "active ") + path.describeObject());
    }
    // findObject prefers active roots, but the child indices can still lead to an inactive object.
    if (!object->activeInHierarchy() && !lifeField)
        throw QueryError(path.describeObject() + " is inactive");
    // Object fields come before components, so a component type sharing a name with one of them is
    // not reached as a first segment.
    if (std::optional<Value> value = objectField(*object, first.name))
        return walk(*value, path.segments, 1, first.indices);
    return componentValue(*object, path);
}

std::vector<std::string> soundNames(const World& world)
{
    const GameDescription& game = describedGame();
    return game.soundNames ? game.soundNames(world) : std::vector<std::string>();
}

std::string currentMusic(World& world)
{
    // Without an audio device the answer is an empty name, the same as when nothing plays.
    AudioDevice* audio = world.service<AudioDevice>();
    if (!audio)
        return {};
    const std::optional<AudioEvent>& play = audio->latestPlay();
    return play && audio->isPlaying(play->source) ? play->clip : std::string();
}

} // namespace engine
