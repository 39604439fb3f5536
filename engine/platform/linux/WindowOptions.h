// How the window opens and what is remembered of it between runs: plain values, shared by the window
// (platform/sdl) and the remembered settings (WindowSettings).
#pragma once

#include <string>

namespace engine
{

/// How to open the window.
struct WindowOptions
{
    /// Size in window points (headless: the picture's size in pixels).
    int width = 1280;
    int height = 720;
    /// Position in desktop points; a negative value lets the desktop choose.
    int x = -1;
    int y = -1;
    bool fullscreen = false;
    /// No window: draw into an off-screen picture (tests, scenarios). Uses SDL's dummy video driver.
    bool headless = false;
    /// Refuse, with one error line, to open a window that nobody could see: a video driver that shows
    /// nothing (offscreen, dummy: what SDL falls back to without a display) or none at all.
    bool requireDisplay = false;
    /// Wait for the display's refresh when showing a frame.
    bool vsync = true;
    /// The window's title (the game's, see GameDescription::title).
    std::string title = {};
    /// The window's class (GameDescription::desktopId); SDL's default (the program's name) when empty.
    std::string desktopId = {};
};

/// Size, place and mode of the window, for remembering between runs.
struct WindowState
{
    int x = 0, y = 0;
    /// Size in window points (not pixels).
    int width = 0, height = 0;
    bool fullscreen = false;
};

} // namespace engine
