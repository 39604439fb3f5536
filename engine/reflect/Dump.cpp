/*
 * Gathers a running world into one Value tree and saves it as JSON text. writeDump asks dumpWorld
 * for the tree, which visits the world's objects through dumpObject and adds the scene, the
 * clocks, the log history and the sound events. Nothing is kept between calls, so a dump shows the
 * world as it stands at that moment.
 */
#include "engine/reflect/Dump.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/reflect/Json.h"
#include "engine/reflect/ObjectQuery.h"
#include "engine/services/Audio.h"

#include <algorithm>
#include <fstream>

namespace engine
{

namespace
{

/// Every sound event so far; one-shots of a numbered sound carry the first index of their clip.
Value soundEvents(World& world)
{
    Value sounds = Value::array();
    AudioDevice* audio = world.service<AudioDevice>();
    // Without an audio service the dump still has its "sounds" entry, as an empty list.
    if (!audio)
        return sounds;
    const std::vector<std::string> numbered = soundNames(world);
    for (const AudioEvent& event : audio->events())
    {
        // Indexed by the numeric value of event.kind, so the order must follow the enumerators of
        // AudioEvent::Kind; a new kind needs its name here too, or the lookup runs past the end.
        static const char* kinds[] = {"oneShot", "play", "stop"};
        Value entry = Value::object({{"kind", kinds[static_cast<int>(event.kind)]},
                                     {"source", event.source},
                                     {"clip", event.clip},
                                     {"volume", event.volume},
                                     {"time", event.time}});
        auto index = std::find(numbered.begin(), numbered.end(), event.clip);
        // Only one-shots with a known clip get the extra field, so readers must expect entries
        // without it.
        if (event.kind == AudioEvent::Kind::PlayOneShot && !event.clip.empty() && index != numbered.end())
            entry["soundIndex"] = index - numbered.begin();
        sounds.push_back(entry);
    }
    return sounds;
}

} // namespace

Value dumpObject(const GameObject& object)
{
    Value entry = Value::object();
    // The dereference relies on objectField having a value for each name that objectFieldNames
    // lists; the two must be extended together.
    for (std::string_view name : objectFieldNames())
        entry[name] = *objectField(object, name);
    Value components = Value::array();
    for (const Component* component : object.components())
        components.push_back(
            Value::object({{"type", component->typeName()}, {"fields", dumpFields(*component)}}));
    entry["components"] = components;
    return entry;
}

Value dumpWorld(World& world)
{
    Value objects = Value::array();
    world.visit([&](GameObject& object) { objects.push_back(dumpObject(object)); });
    Value lines = Value::array();
    for (const log::Line& line : log::history())
        lines.push_back(Value::object({{"error", line.error}, {"text", line.text}}));
    return Value::object({{"scene", Value::object({{"name", world.sceneName()},
                                                   {"index", world.sceneIndex()},
                                                   {"time", world.sceneTime()}})},
                          {"game", Value::object({{"time", world.time()}, {"frame", world.frameCount()}})},
                          {"objects", objects},
                          {"sounds", soundEvents(world)},
                          {"music", currentMusic(world)},
                          {"log", lines}});
}

bool writeDump(World& world, const std::filesystem::path& file)
{
    std::error_code ec;
    // A bare file name has no parent to create. The error code keeps create_directories from
    // throwing; a folder that could not be made shows up below, when the file fails to open.
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << writeJson(dumpWorld(world), 2) << '\n';
    // Closing flushes the buffer, so a write that fails only at the end, as on a full disk, is
    // still caught by the test that follows.
    out.close();
    if (!out)
    {
        log::error("Dump: cannot write " + file.string());
        return false;
    }
    return true;
}

} // namespace engine
