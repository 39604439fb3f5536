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
/// Largest scene file read, in bytes (the largest shipped one is 17 KiB): parsing a megabyte takes well
/// under a second even in a debug build, parsing 16 MiB of empty objects took 13 s.
constexpr std::uintmax_t kMaxSceneFileBytes = 1u << 20;
/// Largest build order (build.json) read, in bytes: a list of a few scene names.
constexpr std::uintmax_t kMaxBuildOrderBytes = 64u << 10;
/// Most objects one scene builds, its includes' counted (the largest shipped scene has about a hundred).
constexpr int kMaxSceneObjects = 10000;
/// Most include entries one scene file may hold (the shipped ones hold at most nine).
constexpr int kMaxIncludesPerFile = 64;
/// Most included files one scene reads in all, a file included twice counted twice: without it a few
/// small files that each include the next ten times would read and build without end.
constexpr int kMaxSceneIncludes = 256;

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
