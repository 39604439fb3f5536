// Writing files so that a crash or a full disk never leaves a half-written file under its final name:
// the bytes go to a new file that is flushed to disk before it is renamed into place.
#pragma once

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine
{

/// Creates the file (it must not exist), writes the bytes and flushes them to disk. Returns "" on
/// success or what went wrong; on failure the file is removed again.
std::string writeNewFileSynced(const std::filesystem::path& path, std::string_view bytes);
/// writeNewFileSynced for bytes given in parts, written one after the other.
std::string writeNewFileSynced(const std::filesystem::path& path,
                               std::initializer_list<std::string_view> parts);

/// Flushes a folder's entries (names created or renamed in it) to disk; best effort.
void syncFolder(const std::filesystem::path& folder);

} // namespace engine
