// The window's size, place and mode remembered between runs, in a small JSON file of its own in the
// user's data folder (window.json), apart from the game's preference store:
//   {"x": 120, "y": 80, "width": 1280, "height": 720, "fullscreen": false, "display": 0}
// Sizes are window points; the place is the window manager's frame's (framePlace), so a restart opens the
// window exactly where it was; the size and place are the windowed ones also while in full screen, so
// leaving full screen after a restart returns to the same window. The display (absent in older files:
// the first) is where the window opens, centred, when its place lies on no display any more.
#pragma once

#include "engine/platform/linux/WindowOptions.h"

#include <filesystem>
#include <optional>

namespace engine
{

/// Smallest and largest remembered window size in points; a file outside them is not used.
constexpr int kRememberedWindowMin = 320;
constexpr int kRememberedWindowMax = 16384;

/// The settings file: userDataFolder() / "window.json".
std::filesystem::path windowSettingsFile();

/// Reads a remembered window; nothing when the file is missing, or (with an error line) unreadable,
/// not such a JSON object, or holding a size outside the limits.
std::optional<WindowState> loadWindowSettings(const std::filesystem::path& file);

/// Writes the window's state so that the file is always whole: a flushed temporary file is renamed
/// over it. False (with an error line) when it cannot be written; the old file then stays.
bool saveWindowSettings(const std::filesystem::path& file, const WindowState& state);

/// The window to open: the remembered size, place and mode where the command line asks for none.
/// A size on the command line keeps the remembered place but opens windowed unless full screen is
/// asked for too; full screen on the command line always wins.
WindowOptions rememberedWindow(WindowOptions requested, const std::optional<WindowState>& remembered,
                               bool sizeRequested, bool fullscreenRequested);

} // namespace engine
