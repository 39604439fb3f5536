#include "engine/platform/linux/UserFolders.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <cstdlib>
#include <system_error>

namespace engine
{

namespace fs = std::filesystem;

fs::path userDataFolder()
{
    const std::string& name = gameFolderName();
    fs::path folder;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && fs::path(xdg).is_absolute())
        folder = fs::path(xdg) / name;
    else if (const char* home = std::getenv("HOME"); home && *home)
        folder = fs::path(home) / ".local" / "share" / name;
    else
        folder = fs::temp_directory_path() / name;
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
    return fs::temp_directory_path() / (name + "-cache");
}

} // namespace engine
