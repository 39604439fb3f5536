// How the window opens and what is remembered of it between runs: plain values, shared by the window
// (platform/sdl) and the remembered settings (WindowSettings).
#pragma once

#include <filesystem>
#include <string>

namespace engine
{

/// Which renderer draws the window: chosen by what the machine has, or forced.
enum class RendererRequest
{
    /// OpenGL on a graphics card; SDL's software renderer where OpenGL itself runs on the CPU.
    Auto,
    /// OpenGL (SDL's accelerated renderer) whatever draws it.
    OpenGl,
    /// SDL's software renderer.
    Software,
};

/// How to open the window.
struct WindowOptions
{
    /// Size in window points (headless: the picture's size in pixels).
    int width = 1280;
    int height = 720;
    /// Position in desktop points (where the window manager's frame goes); a negative value lets the
    /// desktop choose.
    int x = -1;
    int y = -1;
    /// The display to open on (SDL's index) when no position is given or it lies on no display; -1: any.
    int display = -1;
    bool fullscreen = false;
    /// No window: draw into an off-screen picture (tests, scenarios). Uses SDL's dummy video driver.
    bool headless = false;
    /// Refuse, with one error line, to open a window that nobody could see: a video driver that shows
    /// nothing (offscreen, dummy: what SDL falls back to without a display) or none at all.
    bool requireDisplay = false;
    /// Wait for the display's refresh when showing a frame.
    bool vsync = true;
    /// Which renderer draws the window (headless: always SDL's software renderer).
    RendererRequest renderer = RendererRequest::Auto;
    /// The file that remembers the automatic choice between runs, for one graphics set-up (owned by the
    /// user's cache); nothing is remembered when empty.
    std::filesystem::path rendererMemory = {};
    /// The window's title (the game's, see GameDescription::title).
    std::string title = {};
    /// The window's class (GameDescription::desktopId); SDL's default (the program's name) when empty.
    std::string desktopId = {};
};

/// Size, place and mode of the window, for remembering between runs.
struct WindowState
{
    /// Where the window manager's frame goes, as WindowOptions::x and y take it.
    int x = 0, y = 0;
    /// Size in window points (not pixels).
    int width = 0, height = 0;
    bool fullscreen = false;
    /// The display the window is on (SDL's index).
    int display = 0;
};

/// Points the window manager's frame adds above and left of the window's own area.
struct FrameBorders
{
    int top = 0, left = 0;
};

/// The place to remember for a window whose own area is at (x, y): its frame's top-left, the place that
/// opening a window asks for. Remembering the area's own place (what SDL reports) would move the window
/// down by the title bar on every start.
inline WindowState framePlace(WindowState area, FrameBorders borders)
{
    area.x -= borders.left;
    area.y -= borders.top;
    return area;
}

} // namespace engine
