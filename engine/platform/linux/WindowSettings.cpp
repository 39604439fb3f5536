// Design note: the file is tiny and written once per run (when the game closes), so it is rewritten
// whole through a temporary "<file>.tmp-<pid>" that is flushed and renamed into place: a crash or a
// full disk leaves the old file or the new one, never half of one. Anything unexpected in the file
// makes it count as absent; the next save replaces it. Loading, at start, removes the temporary files of
// runs that died while saving.
#include "engine/platform/linux/WindowSettings.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/platform/linux/UserFolders.h"
#include "engine/reflect/Json.h"
#include "engine/services/DurableFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

/// Display numbers from this on are taken as a damaged file.
constexpr int kMostDisplays = 64;
/// The file holds five small numbers; anything larger is not a settings file.
constexpr std::uintmax_t kMaxWindowSettingsBytes = 4u << 10;
/// Positions further out than this are taken as a damaged file.
constexpr int kFarthestPosition = 1 << 20;

bool validSize(int size)
{
    return size >= kRememberedWindowMin && size <= kRememberedWindowMax;
}

/// Deepest nesting read; the file is one flat record.
constexpr int kMaxNesting = 8;

std::optional<int> intAt(const Value& object, const char* key)
{
    const Value* found = object.find(key);
    if (!found || !found->isInteger())
        return std::nullopt;
    std::int64_t value = found->asInteger();
    if (value < -kFarthestPosition || value > kFarthestPosition)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

fs::path windowSettingsFile()
{
    return userDataFolder() / "window.json";
}

std::optional<WindowState> loadWindowSettings(const fs::path& file)
{
    removeStaleTemporaries(file.parent_path(), file.filename().string());
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(file, ec)))
        return std::nullopt;
    std::string problem;
    std::optional<std::string> text = readRegularFile(file, kMaxWindowSettingsBytes, &problem);
    if (!text)
    {
        log::error("Window settings " + file.string() + " cannot be used (" + problem +
                   "); the window opens at its default size");
        return std::nullopt;
    }
    std::string error;
    std::optional<Value> settings = parseJson(*text, {.comments = false, .maxDepth = kMaxNesting}, error);
    WindowState state;
    bool whole = false;
    if (settings && settings->isObject())
    {
        auto x = intAt(*settings, "x"), y = intAt(*settings, "y");
        auto width = intAt(*settings, "width"), height = intAt(*settings, "height");
        const Value* fullscreen = settings->find("fullscreen");
        // Files from before the display was remembered have none: the first display.
        const bool hasDisplay = settings->find("display") != nullptr;
        auto display = hasDisplay ? intAt(*settings, "display") : std::optional<int>(0);
        if (x && y && width && height && validSize(*width) && validSize(*height) && fullscreen &&
            fullscreen->isBool() && display && *display >= 0 && *display < kMostDisplays)
        {
            state = {*x, *y, *width, *height, fullscreen->asBool(), *display};
            whole = true;
        }
    }
    if (!whole)
    {
        log::error("Window settings " + file.string() + " are damaged; the window opens at its default size");
        return std::nullopt;
    }
    return state;
}

bool saveWindowSettings(const fs::path& file, const WindowState& state)
{
    Value settings = Value::object({{"x", state.x},
                                    {"y", state.y},
                                    {"width", state.width},
                                    {"height", state.height},
                                    {"fullscreen", state.fullscreen},
                                    {"display", state.display}});
    std::error_code ec;
    const fs::path temp = temporaryFileFor(file);
    fs::remove(temp, ec);
    std::string failure = writeNewFileSynced(temp, writeJson(settings) + "\n");
    if (failure.empty() && std::rename(temp.c_str(), file.c_str()) != 0)
    {
        failure = std::strerror(errno);
        fs::remove(temp, ec);
    }
    if (!failure.empty())
    {
        log::error("Window settings not saved to " + file.string() + ": " + failure);
        return false;
    }
    syncFolder(file.parent_path());
    return true;
}

WindowOptions rememberedWindow(WindowOptions requested, const std::optional<WindowState>& remembered,
                               bool sizeRequested, bool fullscreenRequested)
{
    if (!remembered)
        return requested;
    requested.x = remembered->x;
    requested.y = remembered->y;
    requested.display = remembered->display;
    if (!sizeRequested)
    {
        requested.width = remembered->width;
        requested.height = remembered->height;
    }
    requested.fullscreen = fullscreenRequested || (!sizeRequested && remembered->fullscreen);
    return requested;
}

} // namespace engine
