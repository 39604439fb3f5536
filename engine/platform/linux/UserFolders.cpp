#include "engine/platform/linux/UserFolders.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <cstdlib>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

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

} // namespace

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

} // namespace engine
