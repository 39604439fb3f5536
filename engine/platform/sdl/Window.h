// The desktop window and its input: an SDL window (resizable, high-DPI aware) or, headless, a window of
// SDL's dummy driver that shows nothing and is drawn by software. Each frame the program calls pollEvents,
// which turns touches, the mouse, the wheel and keys into the world's input and keeps the world's screen size
// current.
//
// Touches and the mouse are never seen twice: touches do not make mouse events, and mouse events that
// come from touches are dropped. The mouse is finger 1000. While the world's input asks for pinch
// emulation the wheel (and +/-) becomes a two-finger pinch of emulated fingers around the pointer.
#pragma once

#include "engine/core/World.h"
#include "engine/platform/linux/WindowOptions.h"
#include "engine/render/RenderDevice.h"

#include <filesystem>
#include <memory>
#include <string>

namespace engine
{

/// The narrowest and the widest shape (width over height) the scenes are laid out for.
inline constexpr float kNarrowestAspect = 4.0f / 3;
inline constexpr float kWidestAspect = 21.0f / 9;

/// The smallest window, in points, the game lets the user make.
inline constexpr Screen kSmallestWindow{320, 240};

/// The shape the game takes in a drawable: the drawable's own, kept between the narrowest and the
/// widest supported shape.
float layoutAspect(Screen drawable);

/// The largest rectangle of the given aspect (width over height) centred in the drawable; the whole
/// drawable when the aspects match to within a pixel.
PixelRect letterbox(Screen drawable, float aspect);

/// The window (or off-screen picture) and its drawing context; one per program. Keep it alive longer
/// than the world whose renderer draws into it.
class Window
{
  public:
    /// Opens a window; null (with an error line) when the platform cannot make one.
    static std::unique_ptr<Window> create(const WindowOptions& options);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Pumps pending platform events into the world's input and sets the world's screen to the
    /// viewport's size; resets the per-frame key flags first. Call once before each world step.
    void pollEvents(World& world);
    /// Sets the world's screen to the viewport's size. The window is the one writer of the screen size:
    /// pollEvents does this before each frame, the program once before the first scene is built.
    void updateWorldScreen(World& world);

    /// Waits up to timeoutMs for a platform event without spinning, then handles it and any that follow
    /// like pollEvents does. For the program's rest while the window is hidden.
    void waitEvents(World& world, int timeoutMs);
    /// Nobody can see the window: it is hidden or minimised (SDL 2.26 does not report a window covered
    /// by others). The program then draws nothing, lets no game time pass and waits in waitEvents.
    bool hidden() const;

    /// Frames a second the program should pace its loop at: the refresh rate of the window's display
    /// (60 when it reports none) when showing a frame does not wait for the display, as with SDL's
    /// software renderer; 0 when it does (vsync) and in headless runs.
    int pacedFrameRate() const;

    /// The user closed the window (or held Ctrl+Q for a second).
    bool quitRequested() const;
    /// Escape (the desktop's back key) was pressed since the last pollEvents.
    bool backPressed() const;

    /// Drawable size in pixels (larger than the window's point size on high-DPI screens).
    Screen screen() const;
    /// Where the game is drawn, and the world's screen, taken again before every frame: the whole
    /// drawable from 4:3 to 21:9; outside that the largest rectangle of the nearest of the two shapes,
    /// centred, with the camera's background colour around it. Input positions are relative to this
    /// rectangle.
    PixelRect viewport() const;
    /// Current size, place and mode.
    WindowState state() const;
    bool fullscreen() const;
    /// Asks for a new size in points (headless: pixels); the layout follows from the next pollEvents.
    void resize(Screen size);
    void setFullscreen(bool fullscreen);
    /// Gives the window its icon, a picture (PNG or SVG) read now; an unreadable one is logged. Nothing
    /// headless. Reading a picture takes a while: the program calls this once the first frame is shown.
    void setIcon(const std::filesystem::path& file);
    /// Keeps the window at least kSmallestWindow points large from now on (it is made at least that
    /// large). Nothing headless. Telling the window system takes several round trips to it: the program
    /// calls this once the first frame is shown.
    void keepSmallestSize();
    bool headless() const;

    /// The window's render device (for the renderer); lives as long as the window.
    RenderDevice& renderDevice() const;

    struct Platform;

  private:
    explicit Window(std::unique_ptr<Platform> platform);
    std::unique_ptr<Platform> platform_;
};

} // namespace engine
