// Copies of the shipped content for tests that play on content of their own. Files are hard links where
// the file system allows (instant, no space) and copies elsewhere; never symbolic links, which the
// resource lookup refuses when they lead out of the data folder.
#pragma once

#include <filesystem>

namespace content_copy
{

/// Puts `from` (a file, or a folder and all below it) at `to`.
inline void place(const std::filesystem::path& from, const std::filesystem::path& to)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto options = fs::copy_options::recursive | fs::copy_options::create_hard_links;
    fs::copy(from, to, options, ec);
    if (ec)
        fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

} // namespace content_copy
