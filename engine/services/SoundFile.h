// Sound file lengths read from the files' headers, for devices that know a clip's length without
// decoding it and for every wait on a clip.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine
{

/// Largest sound file read, in bytes (the longest music is under 1 MiB).
constexpr std::uintmax_t kMaxSoundFileBytes = 32u << 20;

/// Length in seconds of a WAV or Ogg (Vorbis or Opus) file, read from its headers without decoding;
/// nothing when the file is missing, not a regular file, larger than kMaxSoundFileBytes, of another kind,
/// damaged or claiming more than its size can hold. `problem`, when given, then says which; it also
/// notes a damaged Ogg page that was skipped when a length was read all the same.
std::optional<float> soundFileLength(const std::filesystem::path& file, std::string* problem = nullptr);

} // namespace engine
