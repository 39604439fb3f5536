// Resource lookup by name. Names come from data files, so they resolve inside the data folder only: a
// name with a path separator, "..", or an absolute path is rejected with an error line, never opened,
// and so is a file whose real path (a link followed) lies outside the data folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// Kinds of resources and the folders and extensions they are looked for in.
enum class ResourceKind
{
    Sprite,    ///< data/sprites/NAME.svg, .svg.zst (packed, as installed) or .png
    Sound,     ///< data/sounds/NAME.ogg or .wav, then data/music/NAME.ogg or .wav
    Text,      ///< data/NAME.xml or .txt
    Animation, ///< data/anim/NAME.json
    Folder     ///< data/NAME (a folder, e.g. camera frames for headless runs)
};

/// True when the name is a plain resource name (no separator, no "..", not absolute, not empty).
bool isSafeResourceName(std::string_view name);

/// The file of a resource, or nothing (an error line is logged for a rejected name or a file that leads
/// outside the data folder; a missing resource is left to the caller to report).
std::optional<std::filesystem::path> findResource(std::string_view name, ResourceKind kind);

/// Largest text resource read, in bytes.
constexpr std::uintmax_t kMaxTextResourceBytes = 1u << 20;

/// Reads a text resource whole; nothing when it is missing or unreadable, or (after an error line naming
/// the file) larger than kMaxTextResourceBytes.
std::optional<std::string> loadTextResource(std::string_view name);

/// The data folder (found next to the binary, where the install put it, or in the source tree).
const std::filesystem::path& dataRoot();
/// The scenes folder, found like the data folder.
const std::filesystem::path& scenesRoot();
/// Points both roots at a source or install tree (tests, installs).
void setContentRoot(const std::filesystem::path& root);
/// The described game's name, which names its folders (the game must have been described).
const std::string& gameFolderName();
/// The folder holding data/ and scenes/ that the roots default to: $NAME_CONTENT_DIR, else the
/// executable's folder, the installed content (../share/NAME from <prefix>/games in the default
/// layout) or the source tree above it (NAME: the described game's, see Game.h).
std::filesystem::path defaultContentRoot();

} // namespace engine
