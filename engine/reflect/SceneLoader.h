// Scene files: scenes/NAME.json (JSON with comments) describing a tree of objects and their components
// by registered type and field names; `{"include": "parts/x.json"}` entries splice the objects of another
// file under scenes/ in place (include names are relative to the scenes folder, whichever file names
// them). scenes/build.json lists the scenes in build order.
#pragma once

#include "engine/core/World.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine
{

/// Deepest bracket nesting a scene file may have (deeper files are refused before parsing).
constexpr int kMaxSceneNesting = 256;
/// Deepest chain of includes.
constexpr int kMaxIncludeDepth = 16;
/// Largest scene file read, in bytes.
constexpr std::uintmax_t kMaxSceneFileBytes = 16u << 20;

/// Builds scene `sceneName` (the file scenesFolder/sceneName.json) into the world, after the objects
/// already there. References are resolved once every object exists, then the creation steps of active
/// objects run in file order. Throws SceneError naming the file and the key path; the objects built so
/// far are destroyed first, so a bad file leaves the world without that scene's objects.
void buildSceneFile(World& world, const std::filesystem::path& scenesFolder, const std::string& sceneName);

/// buildSceneFile that logs a failure as an error line instead of throwing; returns false on failure.
bool loadSceneFile(World& world, const std::filesystem::path& scenesFolder, const std::string& sceneName);

/// A scene builder for World::setSceneBuilder that loads scenes by name from a folder.
SceneBuilder sceneBuilderFor(std::filesystem::path scenesFolder);

/// The scene names of scenesFolder/build.json ({"scenes": ["Splash", ...]}) in build order; empty, with
/// an error line, when the file is missing or bad.
std::vector<std::string> readBuildOrder(const std::filesystem::path& scenesFolder);

} // namespace engine
