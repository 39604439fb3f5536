// Whole-file reads of outside data with a size limit. Every file the game reads goes through here, so a
// FIFO, a device such as /dev/zero or a file grown huge ends in a refusal that says why, never in a hang
// or an allocation the size of the disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace engine
{

/// Reads a whole regular file of at most maxBytes. The file is opened without blocking (a FIFO never
/// waits for a writer), the opened descriptor must be a regular file, and no more than maxBytes + 1 bytes
/// are ever read (a file that grows while it is read is caught too). Nothing when it fails; then
/// `problem`, when given, says why ("not a regular file", "larger than 64 KiB", the system's message).
std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                           std::string* problem = nullptr);

/// A byte count for log lines: "512 bytes", "64 KiB", "16 MiB".
std::string byteCountText(std::uintmax_t bytes);

} // namespace engine
