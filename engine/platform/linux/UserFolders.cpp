#include "engine/platform/linux/UserFolders.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <cstdlib>
#include <optional>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

/// A user-dirs.dirs file is a dozen short lines.
constexpr std::uintmax_t kUserDirsLimit = 64 * 1024;

/// Where this run keeps what belongs below a home folder when there is none: a folder of its own in the
/// temporary folder, made once by mkdtemp (mode 0700, a name nobody had, never an existing link), so no
/// other user can plant it. When even that fails, a path below /dev/null, where every write fails: the
/// game then saves nothing, and says so.
const fs::path& privateRunFolder()
{
    static const fs::path folder = []
    {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / (gameFolderName() + "-XXXXXX")).string();
        if (!ec && ::mkdtemp(pattern.data()))
        {
            log::error("No home folder (HOME is not set): this run keeps its files in " + pattern + " only");
            return fs::path(pattern);
        }
        log::error("No home folder (HOME is not set) and no private temporary folder: nothing is saved");
        return fs::path("/dev/null");
    }();
    return folder;
}

/// The home folder, or empty when HOME is unset or not absolute.
fs::path homeFolder()
{
    const char* home = std::getenv("HOME");
    return home && fs::path(home).is_absolute() ? fs::path(home) : fs::path();
}

/// The folder a user-dirs.dirs value names: the text between the double quotes after `=`, unescaped.
std::optional<fs::path> quotedFolder(std::string_view rest, const fs::path& home)
{
    if (rest.empty() || rest.front() != '"')
        return std::nullopt;
    std::string value;
    size_t i = 1;
    for (; i < rest.size() && rest[i] != '"'; ++i)
    {
        if (rest[i] == '\\' && i + 1 < rest.size())
            ++i;
        value += rest[i];
    }
    if (i == rest.size())
        return std::nullopt;
    if (value == "$HOME" || value.starts_with("$HOME/"))
        return home.empty() ? std::nullopt
                            : std::optional(home / value.substr(std::min<size_t>(6, value.size())));
    if (value.starts_with('/'))
        return fs::path(value);
    return std::nullopt;
}

} // namespace

fs::path picturesFolderIn(std::string_view userDirs, const fs::path& home)
{
    constexpr std::string_view key = "XDG_PICTURES_DIR=";
    fs::path found;
    while (!userDirs.empty())
    {
        const size_t end = std::min(userDirs.find('\n'), userDirs.size());
        std::string_view line = userDirs.substr(0, end);
        userDirs.remove_prefix(std::min(end + 1, userDirs.size()));
        line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
        if (!line.starts_with(key))
            continue;
        if (std::optional<fs::path> folder = quotedFolder(line.substr(key.size()), home))
            found = folder->lexically_normal();
    }
    if (!home.empty() && found.lexically_relative(home.lexically_normal()).string() == ".")
        return {};
    return found;
}

fs::path userDataFolder()
{
    const std::string& name = gameFolderName();
    fs::path folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        folder = fs::path(xdg) / name;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = fs::path(home) / ".local" / "share" / name;
    else
        folder = privateRunFolder() / name;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        log::error("Cannot create the data folder " + folder.string() + ": " + ec.message());
    return folder;
}

fs::path userCacheFolder()
{
    const std::string& name = gameFolderName();
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / name;
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".cache" / name;
    return privateRunFolder() / (name + "-cache");
}

fs::path userPicturesFolder()
{
    if (const char* redirect = std::getenv("XDG_PICTURES_DIR"); redirect && fs::path(redirect).is_absolute())
        return redirect;
    const fs::path home = homeFolder();
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute())
        config = xdg;
    else if (!home.empty())
        config = home / ".config";
    if (!config.empty())
    {
        const fs::path file = config / "user-dirs.dirs";
        std::error_code ec;
        if (fs::exists(file, ec))
        {
            std::string problem;
            std::optional<std::string> text = readRegularFile(file, kUserDirsLimit, &problem);
            if (!text)
                log::error("Cannot read " + file.string() + ": " + problem);
            else if (fs::path folder = picturesFolderIn(*text, home); !folder.empty())
                return folder;
        }
    }
    if (!home.empty())
        return home / "Pictures";
    return privateRunFolder() / "Pictures";
}

} // namespace engine
