// Zstandard frames read back into memory: the installed pictures are stored compressed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine
{

/// The bytes one Zstandard frame holds (as the `zstd` program writes a file), at most maxBytes of
/// them. Nothing when the frame is damaged, cut short, followed by other bytes, does not record its
/// size or records more than maxBytes; then `problem`, when given, says why ("not zstd data",
/// "damaged or cut short", "larger than 8 MiB when unpacked").
std::optional<std::string> unpackZstd(std::string_view packed, std::uintmax_t maxBytes,
                                      std::string* problem = nullptr);

} // namespace engine
