#include "engine/reflect/Dump.h"

#include "engine/core/Component.h"
#include "engine/core/Game.h"
#include "engine/core/Log.h"
#include "engine/reflect/Registry.h"

#include <fstream>

namespace engine
{

using nlohmann::json;

nlohmann::json dumpObject(const GameObject& object)
{
    const Transform& t = object.transform();
    json components = json::array();
    for (const Component* component : object.components())
        components.push_back({{"type", component->typeName()}, {"fields", dumpFields(*component)}});
    return {{"name", object.name()},
            {"path", object.path()},
            {"tag", object.tag()},
            {"activeSelf", object.activeSelf()},
            {"activeInHierarchy", object.activeInHierarchy()},
            {"persistent", object.persistent()},
            {"position", Codec<Vec3>::write(t.position())},
            {"rotation", Codec<Vec3>::write(t.eulerAngles())},
            {"scale", Codec<Vec3>::write(t.localScale())},
            {"lossyScale", Codec<Vec3>::write(t.lossyScale())},
            {"localPosition", Codec<Vec3>::write(t.localPosition())},
            {"localRotation", Codec<Vec3>::write(t.localEulerAngles())},
            {"childCount", object.childCount()},
            {"components", components}};
}

std::vector<std::string> soundNames(const World& world)
{
    const GameDescription& game = describedGame();
    return game.soundNames ? game.soundNames(world) : std::vector<std::string>();
}

std::string currentMusic(World& world)
{
    AudioDevice* audio = world.services().audio.get();
    if (!audio)
        return {};
    const auto& events = audio->events();
    for (auto it = events.rbegin(); it != events.rend(); ++it)
    {
        if (it->kind != AudioEvent::Kind::Play)
            continue;
        for (auto later = events.rbegin(); later != it; ++later)
            if (later->kind == AudioEvent::Kind::Stop && later->source == it->source)
                return {};
        return audio->isPlaying(it->source) ? it->clip : std::string();
    }
    return {};
}

namespace
{

json soundEvents(World& world)
{
    json sounds = json::array();
    AudioDevice* audio = world.services().audio.get();
    if (!audio)
        return sounds;
    const std::vector<std::string> soundList = soundNames(world);
    for (const AudioEvent& event : audio->events())
    {
        static const char* kinds[] = {"oneShot", "play", "stop"};
        json entry = {{"kind", kinds[static_cast<int>(event.kind)]},
                      {"source", event.source},
                      {"clip", event.clip},
                      {"volume", event.volume},
                      {"time", event.time}};
        for (size_t i = 0; i < soundList.size(); ++i)
            if (event.kind == AudioEvent::Kind::PlayOneShot && !soundList[i].empty() &&
                soundList[i] == event.clip)
            {
                entry["soundIndex"] = i;
                break;
            }
        sounds.push_back(entry);
    }
    return sounds;
}

} // namespace

nlohmann::json dumpWorld(World& world)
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
