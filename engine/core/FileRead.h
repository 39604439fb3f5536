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

/// The two ends of a regular file, read by readRegularFileEnds.
struct FileEnds
{
    std::string head;        ///< the file's first bytes; all of them when `whole`
    std::string tail;        ///< its last bytes; empty when `whole`
    std::uintmax_t size = 0; ///< the file's size in bytes as it was opened
    bool whole = false;      ///< the ends met, so the whole file was read into `head`
};

/// The first headBytes and the last tailBytes of a regular file of at most maxBytes, with the same
/// checks as readRegularFile; the whole file when the two ends meet. For formats whose header is at the
/// start and whose summary is at the end, so a long file is not read through.
std::optional<FileEnds> readRegularFileEnds(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                            size_t headBytes, size_t tailBytes,
                                            std::string* problem = nullptr);

/// A byte count for log lines: "512 bytes", "64 KiB", "16 MiB".
std::string byteCountText(std::uintmax_t bytes);

} // namespace engine
