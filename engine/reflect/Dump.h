// World dumps: the whole state a scenario can look at, as one JSON document (every object, active or
// not, with its placement and each component's registered fields; the scene, the time, the sounds and
// music played so far, and the debug log). Names and values are those of the object query
// (ObjectQuery.h), so a dump shows what a script can read.
#pragma once

#include "engine/core/Value.h"
#include "engine/core/World.h"

#include <filesystem>

namespace engine
{

/// One object as dumps show it: its object fields (name, path, tag, active flags, world and local
/// placement in Euler degrees, child count) and {"type", "fields"} per living component.
Value dumpObject(const GameObject& object);

/// The whole dump: {"scene", "game", "objects", "sounds", "music", "log"}.
Value dumpWorld(World& world);

/// Writes dumpWorld as indented JSON; false (with an error line) when the file cannot be written.
bool writeDump(World& world, const std::filesystem::path& file);

} // namespace engine
