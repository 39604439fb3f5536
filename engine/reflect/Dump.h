// World dumps: the whole state a scenario can look at, as one JSON document (every object, active or
// not, with its placement and each component's registered fields; the scene, the time, the sounds and
// music played so far, and the debug log).
#pragma once

#include "engine/core/World.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace engine
{

/// One object as dumps show it: name, path, tag, active flags, world and local placement (Euler
/// degrees), child count and {"type", "fields"} per living component.
nlohmann::json dumpObject(const GameObject& object);

/// The clip names of the game's numbered sounds (GameDescription::soundNames), as dumps and scenarios
/// resolve sound indices; empty when the game numbers none.
std::vector<std::string> soundNames(const World& world);

/// Name of the clip the music plays now: the last clip started with play(), while its source still
/// plays it (not stopped, not ended); empty when none.
std::string currentMusic(World& world);

/// The whole dump: {"scene", "game", "objects", "sounds", "music", "log"}.
nlohmann::json dumpWorld(World& world);

/// Writes dumpWorld as indented JSON; false (with an error line) when the file cannot be written.
bool writeDump(World& world, const std::filesystem::path& file);

} // namespace engine
