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

/// The temporary file this process writes on its way to `file`: "<lead><name>.tmp-<pid>" beside it.
std::filesystem::path temporaryFileFor(const std::filesystem::path& file, std::string_view lead = "");

/// Removes from `folder` the temporary files of one writer ("<lead>...tmp-<pid>", see temporaryFileFor)
/// that writers which died left behind: their process is gone, or they are older than an hour (no write
/// takes that long; a process number may have been handed out again). Every durable writer calls it for
/// its folder when it starts; best effort.
void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view lead);

} // namespace engine
