#include "engine/reflect/Dump.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/reflect/ObjectQuery.h"
#include "engine/reflect/Registry.h"
#include "engine/services/Audio.h"

#include <algorithm>
#include <fstream>

namespace engine
{

using nlohmann::json;

namespace
{

/// Every sound event so far; one-shots of a numbered sound carry the first index of their clip.
json soundEvents(World& world)
{
    json sounds = json::array();
    AudioDevice* audio = world.service<AudioDevice>();
    if (!audio)
        return sounds;
    const std::vector<std::string> numbered = soundNames(world);
    for (const AudioEvent& event : audio->events())
    {
        static const char* kinds[] = {"oneShot", "play", "stop"};
        json entry = {{"kind", kinds[static_cast<int>(event.kind)]},
                      {"source", event.source},
                      {"clip", event.clip},
                      {"volume", event.volume},
                      {"time", event.time}};
        auto index = std::find(numbered.begin(), numbered.end(), event.clip);
        if (event.kind == AudioEvent::Kind::PlayOneShot && !event.clip.empty() && index != numbered.end())
            entry["soundIndex"] = index - numbered.begin();
        sounds.push_back(entry);
    }
    return sounds;
}

} // namespace

json dumpObject(const GameObject& object)
{
    json entry;
    for (std::string_view name : objectFieldNames())
        entry[std::string(name)] = *objectField(object, name);
    json components = json::array();
    for (const Component* component : object.components())
        components.push_back({{"type", component->typeName()}, {"fields", dumpFields(*component)}});
    entry["components"] = components;
    return entry;
}

json dumpWorld(World& world)
{
    json objects = json::array();
    world.visit([&](GameObject& object) { objects.push_back(dumpObject(object)); });
    json lines = json::array();
    for (const log::Line& line : log::history())
        lines.push_back({{"error", line.error}, {"text", line.text}});
    return {
        {"scene", {{"name", world.sceneName()}, {"index", world.sceneIndex()}, {"time", world.sceneTime()}}},
        {"game", {{"time", world.time()}, {"frame", world.frameCount()}}},
        {"objects", objects},
        {"sounds", soundEvents(world)},
        {"music", currentMusic(world)},
        {"log", lines}};
}

bool writeDump(World& world, const std::filesystem::path& file)
{
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << dumpWorld(world).dump(2) << '\n';
    out.close();
    if (!out)
    {
        log::error("Dump: cannot write " + file.string());
        return false;
    }
    return true;
}

} // namespace engine
