// Resource lookup. The content root is the folder holding data/ and scenes/; it is chosen once, in
// this order: setContentRoot(), $NAME_CONTENT_DIR, the executable's folder, the installed content
// (<exe>/ENGINE_DATA_FROM_BINARY/NAME: the build's install layout gives the path from the binary's
// folder to the data folder, ../share from <prefix>/games), then the nearest source tree above the
// executable (a folder with CMakeLists.txt and data/, for builds run from build/<name>/). NAME is the
// described game's. Names never carry a path, so a resource always resolves inside the data folder;
// a link on its way is followed only when it stays inside. The data folder's real path is resolved once
// per root, and a file reached without a link is inside by construction, so most lookups read no link.
#include "engine/core/Resources.h"

#include "engine/core/FileRead.h"
#include "engine/core/Game.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include <sys/stat.h>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

struct Roots
{
    std::mutex mutex;
    bool chosen = false;
    fs::path data;
    fs::path scenes;
    /// The data folder's real path, links resolved; empty until first needed (and while it cannot be).
    fs::path realData;
};

Roots& roots()
{
    static Roots instance;
    return instance;
}

bool isDirectory(const fs::path& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

bool holdsContent(const fs::path& root)
{
    return isDirectory(root / "data");
}

fs::path executableFolder()
{
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

} // namespace

const std::string& gameFolderName()
{
    const std::string& name = describedGame().name;
    assert(!name.empty() && isSafeResourceName(name) && "describeGame() names the game first");
    return name;
}

fs::path defaultContentRoot()
{
    if (const char* env = std::getenv(contentFolderVariable().c_str()); env && *env)
        return env;
    const fs::path exeFolder = executableFolder();
    const fs::path installed = (exeFolder / ENGINE_DATA_FROM_BINARY / gameFolderName()).lexically_normal();
    for (const fs::path& candidate : {exeFolder, installed})
        if (holdsContent(candidate))
            return candidate;
    std::error_code ec;
    for (fs::path folder = exeFolder; !folder.empty(); folder = folder.parent_path())
    {
        if (holdsContent(folder) && fs::exists(folder / "CMakeLists.txt", ec))
            return folder;
        if (folder == folder.parent_path())
            break;
    }
    return exeFolder;
}

namespace
{

void setRoots(Roots& r, const fs::path& root)
{
    r.data = root / "data";
    r.scenes = root / "scenes";
    r.realData.clear();
    r.chosen = true;
}

Roots& chosenRoots()
{
    Roots& r = roots();
    std::lock_guard lock(r.mutex);
    if (!r.chosen)
        setRoots(r, defaultContentRoot());
    return r;
}

/// Whether something other than a folder is there; the reader checks that it is a regular file, and says
/// so when it is not.
bool isFile(const fs::path& path)
{
    std::error_code ec;
    return fs::exists(path, ec) && !fs::is_directory(path, ec);
}

} // namespace

bool isSafeResourceName(std::string_view name)
{
    if (name.empty() || name == ".")
        return false;
    if (name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
        return false;
    return name.find("..") == std::string_view::npos;
}

namespace
{

/// Whether `path` lies inside `folder` (both resolved, links and all).
bool isInside(const fs::path& path, const fs::path& folder)
{
    auto [end, at] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

/// The data folder's real path, resolved once per content root; empty when it cannot be resolved.
fs::path realDataRoot()
{
    Roots& r = chosenRoots();
    std::lock_guard lock(r.mutex);
    if (r.realData.empty())
    {
        std::error_code ec;
        fs::path real = fs::canonical(r.data, ec);
        if (!ec)
            r.realData = std::move(real);
    }
    return r.realData;
}

/// Whether no step from the data folder down to `file` is a link: then its real path is the data
/// folder's own followed by the same plain names, inside by construction. A step starting with a dot is
/// left to the full resolution.
bool isLinkFree(const fs::path& file)
{
    const std::string& data = dataRoot().native();
    const std::string& full = file.native();
    if (full.size() <= data.size() + 1 || full.compare(0, data.size(), data) != 0 ||
        full[data.size()] != '/' || full.find("/.", data.size()) != std::string::npos)
        return false;
    for (size_t end = full.find('/', data.size() + 1);; end = full.find('/', end + 1))
    {
        struct stat status;
        if (::lstat(full.substr(0, end).c_str(), &status) != 0 || S_ISLNK(status.st_mode))
            return false;
        if (end == std::string::npos)
            return true;
    }
}

/// The resource file itself when its real path stays inside the data folder; otherwise nothing, with an
/// error line (a link in data/ that leads out of it is never followed).
std::optional<fs::path> confined(const fs::path& file)
{
    const fs::path data = realDataRoot();
    if (!data.empty() && isLinkFree(file))
        return file;
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (!ec && !real.empty() && !data.empty() && isInside(real, data))
        return file;
    log::error("Resource " + file.string() + " leads outside the data folder" +
               (real.empty() ? std::string() : " (to " + real.string() + ")") + "; not used");
    return std::nullopt;
}

std::optional<fs::path> lookUp(const fs::path& data, const std::string& base, ResourceKind kind)
{
    auto firstFile = [&](std::initializer_list<fs::path> candidates) -> std::optional<fs::path>
    {
        for (const fs::path& candidate : candidates)
            if (isFile(candidate))
                return candidate;
        return std::nullopt;
    };
    switch (kind)
    {
    case ResourceKind::Sprite:
        return firstFile({data / "sprites" / (base + ".svg"), data / "sprites" / (base + ".svg.zst"),
                          data / "sprites" / (base + ".png")});
    case ResourceKind::Sound:
        return firstFile({data / "sounds" / (base + ".ogg"), data / "sounds" / (base + ".wav"),
                          data / "music" / (base + ".ogg"), data / "music" / (base + ".wav")});
    case ResourceKind::Text:
        return firstFile({data / (base + ".xml"), data / (base + ".txt")});
    case ResourceKind::Animation:
        return firstFile({data / "anim" / (base + ".json")});
    case ResourceKind::Folder:
        if (isDirectory(data / base))
            return data / base;
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<fs::path> findResource(std::string_view name, ResourceKind kind)
{
    if (!isSafeResourceName(name))
    {
        log::error("Rejected resource name \"" + std::string(name) + "\": not a plain name");
        return std::nullopt;
    }
    std::optional<fs::path> file = lookUp(dataRoot(), std::string(name), kind);
    if (!file)
        return std::nullopt;
    return confined(*file);
}

std::optional<std::string> loadTextResource(std::string_view name)
{
    std::optional<fs::path> file = findResource(name, ResourceKind::Text);
    if (!file)
        return std::nullopt;
    std::string problem;
    std::optional<std::string> text = readRegularFile(*file, kMaxTextResourceBytes, &problem);
    if (!text)
        log::error("Text resource " + file->string() + ": " + problem + "; not read");
    return text;
}

const fs::path& dataRoot()
{
    return chosenRoots().data;
}

const fs::path& scenesRoot()
{
    return chosenRoots().scenes;
}

void setContentRoot(const fs::path& root)
{
    Roots& r = roots();
    std::lock_guard lock(r.mutex);
    setRoots(r, root);
}

} // namespace engine
