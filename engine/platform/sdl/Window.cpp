// The SDL window and its event pump. Screen positions given to the world are drawable pixels with the
// origin at the bottom-left. Finger events carry coordinates normalised to the window; mouse events
// carry window points, scaled here to pixels for high-DPI screens.
//
// The mouse-wheel pinch: a wheel notch (or +/-) while pinch emulation is on puts two emulated fingers
// down around the pointer; in the next frame they move apart (or together) by 20 px per notch, and in
// the frame after the last move they lift. Notches arriving meanwhile extend the same pinch.
#include "engine/platform/sdl/Window.h"

#include "engine/core/Log.h"
#include "engine/platform/sdl/RendererChoice.h"
#include "engine/platform/sdl/RendererMemory.h"
#include "engine/platform/sdl/SdlRenderDevice.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

namespace engine
{

namespace
{

// Real fingers get the lowest free id from 1 up (see fingerId()), so the mouse and pinch ids lie
// far above them and do not collide.
constexpr int kMouseFinger = 1000;
constexpr int kPinchFingers[2] = {2001, 2002};
// Pixels from the pinch's centre to each finger, so the fingers go down 200 px apart.
constexpr float kPinchRadius = 100;
// Each finger moves this far per notch, so the gap between the two changes by 40 px.
constexpr float kPinchStep = 20;
// Keeps the two fingers from meeting or crossing when many notches pull them together.
constexpr float kPinchMinimum = 10;
constexpr double kQuitHoldSeconds = 1.0;
/// How much of a window's top edge must lie on a display for a remembered place to be used.
constexpr int kVisibleTop = 64;

/// False when a window placed at (x, y) would have its top edge off every display (a remembered
/// place on a display that is gone).
bool showsTopOnADisplay(int x, int y, int width)
{
    // Just the top strip is tested, as that is where a window is taken hold of. On a display whose
    // usable area ends at 1080, a window at y = 1048 still shows 32 rows of it and passes; at 1049
    // it shows 31 and fails.
    SDL_Rect top{x, y, width, kVisibleTop};
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display)
    {
        SDL_Rect bounds, overlap;
        if (SDL_GetDisplayUsableBounds(display, &bounds) == 0 && SDL_IntersectRect(&top, &bounds, &overlap) &&
            overlap.w >= kVisibleTop && overlap.h >= kVisibleTop / 2)
            return true;
    }
    return false;
}

/// True for SDL's video drivers that put nothing on a screen.
bool showsNothing(const char* driver)
{
    return driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0);
}

// SDL's name for the renderer's driver; empty for a null renderer or a failed query, so the result
// can be compared without a check first.
std::string rendererDriver(SDL_Renderer* renderer)
{
    SDL_RendererInfo info;
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name ? info.name : "";
}

/// GL_RENDERER of the OpenGL context an OpenGL renderer just made current; empty for other renderers.
std::string glRendererName(SDL_Renderer* renderer)
{
    if (!rendererDriver(renderer).starts_with("opengl"))
        return "";
    constexpr unsigned kGlRenderer = 0x1F01;
    using GetString = const unsigned char* (*)(unsigned);
    // Looked up through SDL, so nothing here links to OpenGL; a failed lookup gives an empty name.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? reinterpret_cast<const char*>(name) : "";
}

/// The refresh rate of the display the window is on, in Hz; 0 when the display does not say.
int refreshRate(SDL_Window* window)
{
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(window);
    return display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
}

/// The rate the program paces frames at for a display refreshing `hz` times a second (0: unknown).
int pacedRate(bool paced, int hz)
{
    // A display that does not tell its rate is paced at 60; 0 means that the program does no
    // pacing of its own.
    return paced ? (hz > 0 ? hz : 60) : 0;
}

/// SDL's software renderer for a window, showing its frames through the window system's own picture
/// (X11: shared memory). SDL would otherwise make an OpenGL context to find out whether to show them
/// through an OpenGL texture instead, which on a CPU-only OpenGL costs more than the whole first frame
/// and then every frame; a user's SDL_FRAMEBUFFER_ACCELERATION still decides.
SDL_Renderer* makeSoftwareRenderer(SDL_Window* window)
{
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
}

// The version of the SDL library that is loaded, which can differ from that of the headers
// compiled against.
std::string sdlVersion()
{
    SDL_version version;
    SDL_GetVersion(&version);
    return std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
           std::to_string(version.patch);
}

/// The window's renderer as the options ask; logs the choice. `presentWaits` tells whether showing a
/// frame waits for the display (SDL's software renderer never does).
SDL_Renderer* makeWindowRenderer(SDL_Window* window, const WindowOptions& options, bool& presentWaits)
{
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (options.vsync)
        flags |= SDL_RENDERER_PRESENTVSYNC;
    const char* videoDriver = SDL_GetCurrentVideoDriver();
    // When software is asked for outright, the graphics setup is not looked up and an empty one is
    // passed.
    RendererPlan plan = planRenderer(options.renderer,
                                     options.renderer == RendererRequest::Software
                                         ? GraphicsSetup{}
                                         : currentGraphicsSetup(videoDriver ? videoDriver : "", sdlVersion()),
                                     options.rendererMemory);
    // A null renderer here means either that the plan skips OpenGL or that SDL could not make one;
    // both go on to the software renderer below, with an empty glName.
    SDL_Renderer* renderer = plan.tryOpenGl ? SDL_CreateRenderer(window, -1, flags) : nullptr;
    const std::string glName = glRendererName(renderer);
    if (renderer)
        plan.basis = settleRenderer(plan, options.rendererMemory, rendererDriver(renderer), glName);
    if (!renderer || choosesSoftwareRenderer(options.renderer, rendererDriver(renderer), glName))
    {
        // SDL allows one renderer per window, so the first has to go before the software one can
        // be made. Its driver and OpenGL name were read above; glName is kept for the log line.
        if (renderer)
            SDL_DestroyRenderer(renderer);
        renderer = makeSoftwareRenderer(window);
    }
    if (!renderer)
        return nullptr;
    // Zeroed first, so that after a failed query the flags read as a renderer that does not wait.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    // When vsync was not asked for this is true as well, which turns the program's own pacing off:
    // the caller paces just when vsync was wanted and the renderer cannot deliver it.
    presentWaits = !options.vsync || ((info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                                      (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0);
    log::info(rendererChoiceLine(plan.basis, rendererDriver(renderer), glName,
                                 pacedRate(!presentWaits, refreshRate(window))));
    return renderer;
}

} // namespace

// Everything behind Window: the SDL handles, the input state carried from one event to the next,
// and the window's remembered place. Window's methods mostly forward to it, and its destructor
// undoes what Window::create() set up, also when create() gives up half way.
struct Window::Platform
{
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Only its lifetime matters, not the number in it: the render device holds a weak pointer,
    // which expires when this is reset.
    std::shared_ptr<int> rendererAlive;
    std::unique_ptr<RenderDevice> device;
    bool headless = false;
    bool quitRequested = false;
    bool backPressed = false;
    bool hidden = false;
    /// The game paces its frames itself (the renderer shows a frame without waiting for the display).
    bool paced = false;
    int refreshHz = 0;
    // The window's place when not fullscreen, as framePlace() gives it. It is not overwritten
    // during fullscreen, apart from the display, so that leaving fullscreen can restore it.
    WindowState windowed;

    // Whether a left-button press has been passed to the world and not yet ended by an Up or a
    // Cancel.
    bool mouseDown = false;
    // The mouse's last position in game pixels; wheel notches and the pinch's centre are taken
    // from it.
    Vec2 pointer;
    // The SDL fingers now down, each with the small id the world knows it by.
    std::vector<std::pair<SDL_FingerID, int>> fingers;

    // Down lasts from the first notch until the next pollEvents(); Moving means that at least one
    // move has been sent, so the pinch may lift once it has reached its target.
    enum class Pinch
    {
        Idle,
        Down,
        Moving
    };
    Pinch pinch = Pinch::Idle;
    Vec2 pinchCentre;
    // Half the gap between the fingers as last sent to the world; pinchTarget is the half gap that
    // the notches so far ask for.
    float pinchSpread = 0;
    float pinchTarget = 0;

    bool quitKeyHeld = false;
    // World time at which the held Ctrl+Q went down; meaningful only while quitKeyHeld is set.
    double quitKeySince = 0;

    PixelRect viewport;
    bool viewportSet = false;

    // The order matters: the device goes while its renderer still exists, then rendererAlive
    // expires so that holders of textures no longer destroy them, since SDL_DestroyRenderer frees
    // a renderer's textures itself. The window goes after its renderer, and the video subsystem
    // last.
    ~Platform()
    {
        device.reset();
        rendererAlive.reset();
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    // The drawable's size in pixels; if there is no renderer or it cannot tell, the window's size
    // in points stands in.
    Screen screen() const
    {
        int w = 0, h = 0;
        if (renderer && SDL_GetRendererOutputSize(renderer, &w, &h) == 0)
            return {w, h};
        SDL_GetWindowSize(window, &w, &h);
        return {w, h};
    }

    /// The viewport for the current drawable: the drawable's own shape within the supported ones.
    void updateViewport(World& world)
    {
        // The world is told the viewport's size, not the drawable's, so it knows nothing of the
        // bars beside it.
        Screen drawable = screen();
        viewport = letterbox(drawable, layoutAspect(drawable));
        viewportSet = true;
        world.setScreen({viewport.width, viewport.height});
    }

    /// Drawable pixels (origin top-left) to the game's screen pixels (origin bottom-left of the viewport).
    Vec2 gamePixels(float x, float y) const
    {
        // With a viewport at y = 100 and 800 high, a point at y = 100 becomes 800 (the top) and
        // one at y = 900 becomes 0. Points on the bars fall outside the viewport's range and are
        // not clamped.
        return {x - static_cast<float>(viewport.x), static_cast<float>(viewport.y + viewport.height) - y};
    }

    /// Window points to game pixels.
    Vec2 pixelsOfPoint(int x, int y) const
    {
        // On a high-DPI screen an 800-point window may have 1600 pixels: sx is then 2 and point
        // 100 becomes pixel 200. A window of zero size leaves the scale at 1 rather than dividing
        // by zero.
        Screen size = screen();
        float sx = 1, sy = 1;
        if (window)
        {
            int w = 0, h = 0;
            SDL_GetWindowSize(window, &w, &h);
            if (w > 0 && h > 0)
            {
                sx = static_cast<float>(size.width) / static_cast<float>(w);
                sy = static_cast<float>(size.height) / static_cast<float>(h);
            }
        }
        return gamePixels(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    }

    Vec2 pixelsOfFinger(float x, float y) const
    {
        // Finger coordinates run from 0 to 1 over the whole window, bars included, so they are
        // scaled by the drawable and not by the viewport.
        Screen size = screen();
        return gamePixels(x * static_cast<float>(size.width), y * static_cast<float>(size.height));
    }

    // The id of a finger already down, or, with `create`, the lowest free one from 1; otherwise
    // -1. When fingers 1 and 2 are down and 1 lifts, the next finger to come down is 1 again.
    int fingerId(SDL_FingerID sdlFinger, bool create)
    {
        for (auto& [known, id] : fingers)
            if (known == sdlFinger)
                return id;
        if (!create)
            return -1;
        int id = 1;
        while (std::any_of(fingers.begin(), fingers.end(), [id](const auto& f) { return f.second == id; }))
            ++id;
        fingers.emplace_back(sdlFinger, id);
        return id;
    }

    // Frees the finger's id for the next one that comes down.
    void forgetFinger(SDL_FingerID sdlFinger)
    {
        std::erase_if(fingers, [sdlFinger](const auto& f) { return f.first == sdlFinger; });
    }

    // Sends the same event for both fingers, `spread` pixels to the left and to the right of the
    // centre, marked as emulated.
    void pushPinch(World& world, PointerInput::Kind kind, float spread)
    {
        for (int side = 0; side < 2; ++side)
        {
            PointerInput event;
            event.kind = kind;
            event.fingerId = kPinchFingers[side];
            event.position = pinchCentre + Vec2{side == 0 ? -spread : spread, 0};
            event.emulated = true;
            world.input().push(event);
        }
    }

    // Takes the pinch one step on per pollEvents(). One notch puts the fingers down at 100 with
    // the target at 120; the next call moves them to 120, and the one after lifts them there. A
    // notch in between makes the target 140, so the fingers move again instead of lifting.
    void advancePinch(World& world)
    {
        if (pinch == Pinch::Idle)
            return;
        // Down is left out on purpose: even if notches cancelled out and the target equals the
        // spread, one move is sent before the lift.
        if (pinch == Pinch::Moving && pinchTarget == pinchSpread)
        {
            pushPinch(world, PointerInput::Kind::Up, pinchSpread);
            pinch = Pinch::Idle;
            return;
        }
        pushPinch(world, PointerInput::Kind::Move, pinchTarget);
        pinchSpread = pinchTarget;
        pinch = Pinch::Moving;
    }

    void wheel(World& world, float notches)
    {
        if (notches == 0)
            return;
        // Without pinch emulation the notch goes to the world as a wheel event at the pointer.
        if (!world.input().pinchEmulation)
        {
            world.input().pushWheel(notches, pointer);
            return;
        }
        // Only the first notch sets the centre; later ones widen or narrow the same pinch even if
        // the pointer has moved since.
        if (pinch == Pinch::Idle)
        {
            pinchCentre = pointer;
            pinchSpread = kPinchRadius;
            pinchTarget = kPinchRadius;
            pushPinch(world, PointerInput::Kind::Down, pinchSpread);
            pinch = Pinch::Down;
        }
        // Notches may be fractions or negative. From 100, five notches inwards ask for 0 and are
        // held at 10.
        pinchTarget = std::max(kPinchMinimum, pinchTarget + kPinchStep * notches);
    }

    // Sends the event at `pointer`, so callers that have a new position must store it there first.
    void pushMouse(World& world, PointerInput::Kind kind)
    {
        PointerInput event;
        event.kind = kind;
        event.fingerId = kMouseFinger;
        event.position = pointer;
        world.input().push(event);
    }

    void pushFinger(World& world, PointerInput::Kind kind, const SDL_TouchFingerEvent& finger)
    {
        // Only a Down may make an id: a move or lift of a finger that was never seen going down
        // gets -1 and is dropped.
        int id = fingerId(finger.fingerId, kind == PointerInput::Kind::Down);
        if (id < 0)
            return;
        PointerInput event;
        event.kind = kind;
        event.fingerId = id;
        event.position = pixelsOfFinger(finger.x, finger.y);
        world.input().push(event);
        // Done after the event is pushed, which still needed the id.
        if (kind == PointerInput::Kind::Up)
            forgetFinger(finger.fingerId);
    }

    void key(World& world, const SDL_KeyboardEvent& key, bool down)
    {
        SDL_Keycode code = key.keysym.sym;
        if (down && code == SDLK_q && (key.keysym.mod & KMOD_CTRL) != 0)
        {
            // Key repeats arrive here too; without this check each would start the hold again and
            // it would never last long enough. Letting go of either Q or Ctrl ends the hold, and
            // pollEvents() measures it.
            if (!quitKeyHeld)
                quitKeySince = world.time();
            quitKeyHeld = true;
        }
        else if (!down && (code == SDLK_q || code == SDLK_LCTRL || code == SDLK_RCTRL))
            quitKeyHeld = false;
        // Repeats stop here, so holding a key toggles fullscreen or turns the wheel just once.
        if (!down || key.repeat)
            return;
        switch (code)
        {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            backPressed = true;
            break;
        case SDLK_F11:
            setFullscreen(!fullscreen());
            break;
        case SDLK_PLUS:
        // The equals key counts as plus, so that on layouts where they share a key no Shift is
        // needed.
        case SDLK_EQUALS:
        case SDLK_KP_PLUS:
            wheel(world, 1);
            break;
        case SDLK_MINUS:
        case SDLK_KP_MINUS:
            wheel(world, -1);
            break;
        default:
            break;
        }
    }

    void handle(World& world, const SDL_Event& event)
    {
        switch (event.type)
        {
        case SDL_QUIT:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT:
            windowEvent(world, event.window);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(world, event.key, event.type == SDL_KEYDOWN);
            break;
        case SDL_FINGERDOWN:
            pushFinger(world, PointerInput::Kind::Down, event.tfinger);
            break;
        case SDL_FINGERMOTION:
            pushFinger(world, PointerInput::Kind::Move, event.tfinger);
            break;
        case SDL_FINGERUP:
            pushFinger(world, PointerInput::Kind::Up, event.tfinger);
            break;
        case SDL_MOUSEMOTION:
            // A mouse event that SDL made up from a touch is dropped, as the finger events already
            // carry it.
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                break;
            pointer = pixelsOfPoint(event.motion.x, event.motion.y);
            // Moves are sent only while the button is down; a hovering mouse just updates
            // `pointer`.
            if (mouseDown)
                pushMouse(world, PointerInput::Kind::Move);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            const SDL_MouseButtonEvent& button = event.button;
            if (button.which == SDL_TOUCH_MOUSEID || button.button != SDL_BUTTON_LEFT)
                break;
            bool down = event.type == SDL_MOUSEBUTTONDOWN;
            pointer = pixelsOfPoint(button.x, button.y);
            // Keeps presses and releases paired: after a Cancel on lost focus, for instance,
            // mouseDown is already false and the late release is ignored.
            if (down == mouseDown)
                break;
            mouseDown = down;
            pushMouse(world, down ? PointerInput::Kind::Down : PointerInput::Kind::Up);
            break;
        }
        case SDL_MOUSEWHEEL:
        {
            if (event.wheel.which == SDL_TOUCH_MOUSEID)
                break;
            // preciseY carries the fractions of smooth scrolling; where it is zero the whole
            // notches are used.
            float notches =
                event.wheel.preciseY != 0 ? event.wheel.preciseY : static_cast<float>(event.wheel.y);
            // SDL reports reversed ("natural") scrolling with the sign turned, so it is turned
            // back here.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
                notches = -notches;
            wheel(world, notches);
            break;
        }
        default:
            break;
        }
    }

    void windowEvent(World& world, const SDL_WindowEvent& event)
    {
        switch (event.event)
        {
        case SDL_WINDOWEVENT_CLOSE:
            quitRequested = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // The release may go to another window, so the press is ended now with a Cancel rather
            // than left hanging.
            if (mouseDown)
            {
                mouseDown = false;
                pushMouse(world, PointerInput::Kind::Cancel);
            }
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED:
            // The window may now be on a display with another refresh rate, which pacedFrameRate()
            // has to follow.
            refreshHz = refreshRate(window);
            rememberWindowed();
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            rememberWindowed();
            break;
        case SDL_WINDOWEVENT_HIDDEN:
        case SDL_WINDOWEVENT_MINIMIZED:
            hidden = true;
            break;
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            hidden = false;
            break;
        default:
            break;
        }
    }

    bool fullscreen() const
    {
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test
        // covers both kinds.
        return !headless && window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    }

    void setFullscreen(bool on)
    {
        if (headless || !window || on == fullscreen())
            return;
        // Has to happen before the switch: once fullscreen, rememberWindowed() no longer takes the
        // place and size.
        if (on)
            rememberWindowed();
        if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        {
            log::error(std::string("fullscreen switch failed: ") + SDL_GetError());
            return;
        }
        // Without a window manager nobody else puts the window back as it was.
        if (!on)
        {
            SDL_SetWindowSize(window, windowed.width, windowed.height);
            SDL_SetWindowPosition(window, windowed.x, windowed.y);
        }
    }

    void rememberWindowed()
    {
        if (headless || !window)
            return;
        // The display is updated in fullscreen too; place and size are not, as they would be the
        // whole screen's.
        if (int display = SDL_GetWindowDisplayIndex(window); display >= 0)
            windowed.display = display;
        if (fullscreen())
            return;
        WindowState area = windowed;
        SDL_GetWindowPosition(window, &area.x, &area.y);
        SDL_GetWindowSize(window, &area.width, &area.height);
        // SDL gives the position of the window's contents, without title bar and frame, so
        // framePlace() is also given the borders; they count as zero when the window system does
        // not tell them.
        FrameBorders borders;
        if (SDL_GetWindowBordersSize(window, &borders.top, &borders.left, nullptr, nullptr) != 0)
            borders = {};
        windowed = framePlace(area, borders);
    }

    void setIcon(const std::filesystem::path& file)
    {
        SDL_Surface* icon = IMG_Load(file.c_str());
        if (!icon)
        {
            log::error("window icon " + file.string() + " could not be read: " + SDL_GetError());
            return;
        }
        SDL_SetWindowIcon(window, icon);
        // SDL_SetWindowIcon makes its own copy, so the surface can go at once.
        SDL_FreeSurface(icon);
    }
};

std::unique_ptr<Window> Window::create(const WindowOptions& options)
{
    // The override priority beats an SDL_VIDEODRIVER set in the environment, so headless stays
    // headless.
    if (options.headless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
    // Stops SDL from making mouse events out of touches and touches out of mouse events; either
    // would bring one press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (!options.desktopId.empty())
    {
        // SDL 2.26 reads the X11 WM_CLASS and the Wayland app id from these; a user's own setting wins.
        ::setenv("SDL_VIDEO_X11_WMCLASS", options.desktopId.c_str(), 0);
        ::setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.desktopId.c_str(), 0);
    }
    const char* noDisplay = "no display to show the window on; run with --headless to play without one";
    // Without a desktop session only the console's own display can show a window; asking the desktop
    // drivers would only print their libraries' complaints.
    if (options.requireDisplay && !options.headless && !std::getenv("SDL_VIDEODRIVER") &&
        !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    {
        log::error(options.requireDisplay ? std::string(noDisplay) + " (" + SDL_GetError() + ")"
                                          : std::string("video start failed: ") + SDL_GetError());
        return nullptr;
    }
    // SDL can start with a driver that shows nothing, which is no use to a caller that requires a
    // display.
    if (options.requireDisplay && !options.headless && showsNothing(SDL_GetCurrentVideoDriver()))
    {
        log::error(std::string(noDisplay) + " (video driver: " + SDL_GetCurrentVideoDriver() + ")");
        // No Platform exists yet to do this; from the next step on, its destructor quits the
        // subsystem.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    auto platform = std::make_unique<Platform>();
    platform->headless = options.headless;
    int width = std::max(1, options.width);
    int height = std::max(1, options.height);
    if (options.headless)
    {
        // A window of the dummy driver: shown nowhere, drawn by software, and resizable like a real one.
        platform->window = SDL_CreateWindow("headless", 0, 0, width, height, SDL_WINDOW_RESIZABLE);
        if (platform->window)
            platform->renderer = SDL_CreateRenderer(platform->window, -1, SDL_RENDERER_SOFTWARE);
    }
    else
    {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
        if (options.fullscreen)
            flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // A negative x or y means that no place is remembered; the window is then centred, on the
        // wanted display if it exists.
        bool placed = options.x >= 0 && options.y >= 0 && showsTopOnADisplay(options.x, options.y, width);
        const auto centred =
            static_cast<int>(options.display >= 0 && options.display < SDL_GetNumVideoDisplays()
                                 ? SDL_WINDOWPOS_CENTERED_DISPLAY(static_cast<unsigned>(options.display))
                                 : SDL_WINDOWPOS_CENTERED);
        int x = placed ? options.x : centred;
        int y = placed ? options.y : centred;
        width = std::max(width, kSmallestWindow.width);
        height = std::max(height, kSmallestWindow.height);
        platform->window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
        if (platform->window)
        {
            bool presentWaits = true;
            platform->renderer = makeWindowRenderer(platform->window, options, presentWaits);
            platform->paced = !presentWaits;
            platform->refreshHz = refreshRate(platform->window);
            // Set first because a window that starts in fullscreen gets no place from
            // rememberWindowed(). x and y may still be SDL's centring values, which
            // SDL_SetWindowPosition accepts as well.
            platform->windowed = {x, y, width, height, false, std::max(0, options.display)};
            platform->rememberWindowed();
        }
    }
    if (!platform->renderer)
    {
        log::error(std::string(options.headless ? "off-screen picture" : "window") +
                   " could not be made: " + SDL_GetError());
        return nullptr;
    }
    platform->rendererAlive = std::make_shared<int>(0);
    // Both are taken before `platform` is moved into the window. The device is made last because
    // it needs the finished Window.
    SDL_Renderer* renderer = platform->renderer;
    std::weak_ptr<void> rendererAlive = platform->rendererAlive;
    std::unique_ptr<Window> window(new Window(std::move(platform)));
    window->platform_->device = createSdlRenderDevice(renderer, std::move(rendererAlive), *window);
    return window;
}

Window::Window(std::unique_ptr<Platform> platform) : platform_(std::move(platform)) {}

Window::~Window() = default;

void Window::pollEvents(World& world)
{
    Platform& p = *platform_;
    // A back press is reported only until the next call.
    p.backPressed = false;
    // Done before the events so that their positions are mapped with the current viewport, and
    // again at the end because they may have resized the window.
    p.updateViewport(world);
    // Before the events are read, so a notch that arrives in this call puts the fingers down now
    // and moves them in the next.
    p.advancePinch(world);
    SDL_Event event;
    while (SDL_PollEvent(&event))
        p.handle(world, event);
    // Checked on every call and not in key(), because a held key need not bring another event when
    // the second is over.
    if (p.quitKeyHeld && world.time() - p.quitKeySince >= kQuitHoldSeconds)
        p.quitRequested = true;
    p.updateViewport(world);
}

void Window::waitEvents(World& world, int timeoutMs)
{
    Platform& p = *platform_;
    SDL_Event event;
    // On a timeout nothing changes; otherwise the event waited for is handled first and then
    // whatever else is queued. Pinch steps and the quit hold are left to pollEvents().
    if (!SDL_WaitEventTimeout(&event, timeoutMs))
        return;
    p.handle(world, event);
    while (SDL_PollEvent(&event))
        p.handle(world, event);
    p.updateViewport(world);
}

int Window::pacedFrameRate() const
{
    return pacedRate(platform_->paced, platform_->refreshHz);
}

bool Window::hidden() const
{
    return platform_->hidden;
}

void Window::updateWorldScreen(World& world)
{
    platform_->updateViewport(world);
}

bool Window::quitRequested() const
{
    return platform_->quitRequested;
}

bool Window::backPressed() const
{
    return platform_->backPressed;
}

bool Window::headless() const
{
    return platform_->headless;
}

Screen Window::screen() const
{
    return platform_->screen();
}

PixelRect Window::viewport() const
{
    const Platform& p = *platform_;
    // Before the first updateViewport() the whole drawable counts as the viewport.
    if (!p.viewportSet)
        return {0, 0, p.screen().width, p.screen().height};
    return p.viewport;
}

float layoutAspect(Screen drawable)
{
    // An empty drawable has no shape, and dividing by its height has to be avoided.
    if (drawable.width <= 0 || drawable.height <= 0)
        return kWidestAspect;
    float aspect = static_cast<float>(drawable.width) / static_cast<float>(drawable.height);
    return std::clamp(aspect, kNarrowestAspect, kWidestAspect);
}

PixelRect letterbox(Screen drawable, float aspect)
{
    PixelRect full{0, 0, drawable.width, drawable.height};
    if (aspect <= 0 || drawable.width <= 0 || drawable.height <= 0)
        return full;
    // Tries bars at the sides first, then above and below. A 2000 x 1000 drawable at aspect 1.5
    // gives 1500 x 1000 at x = 250; 1000 x 2000 would need a width of 3000, so it gets a height of
    // 667 at y = 666.
    int width = static_cast<int>(std::lround(static_cast<float>(drawable.height) * aspect));
    // A difference of one pixel is taken as rounding and fills the drawable instead of leaving a
    // thin bar.
    if (width < drawable.width - 1)
        return {(drawable.width - width) / 2, 0, width, drawable.height};
    int height = static_cast<int>(std::lround(static_cast<float>(drawable.width) / aspect));
    if (height < drawable.height - 1)
        return {0, (drawable.height - height) / 2, drawable.width, height};
    return full;
}

WindowState Window::state() const
{
    Platform& p = *platform_;
    // Asks SDL again rather than relying on the last event. In fullscreen the place returned is
    // still the windowed one, with the flag set beside it.
    p.rememberWindowed();
    WindowState state = p.windowed;
    state.fullscreen = p.fullscreen();
    if (p.headless)
    {
        Screen size = p.screen();
        state = {0, 0, size.width, size.height, false};
    }
    return state;
}

bool Window::fullscreen() const
{
    return platform_->fullscreen();
}

void Window::setFullscreen(bool fullscreen)
{
    platform_->setFullscreen(fullscreen);
}

void Window::setIcon(const std::filesystem::path& file)
{
    if (platform_->window && !platform_->headless)
        platform_->setIcon(file);
}

void Window::keepSmallestSize()
{
    if (platform_->window && !platform_->headless)
        SDL_SetWindowMinimumSize(platform_->window, kSmallestWindow.width, kSmallestWindow.height);
}

void Window::resize(Screen size)
{
    // Sizes below 1 are raised to 1; unlike the icon and the smallest size, this applies to
    // headless windows too.
    SDL_SetWindowSize(platform_->window, std::max(1, size.width), std::max(1, size.height));
}

RenderDevice& Window::renderDevice() const
{
    // create() sets the device before it hands the window out; the reference is good for as long
    // as the window lives.
    return *platform_->device;
}

} // namespace engine
