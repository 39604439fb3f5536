// The automatic renderer choice remembered between runs. Finding out whether OpenGL runs on a graphics
// card means making an OpenGL context and reading its name, which takes a large part of a start where
// OpenGL turns out to run on the CPU. The outcome is kept in the user's cache folder under a key of the
// graphics set-up (video driver, display, SDL version, system, the variables that steer OpenGL's driver
// and the machine's graphics devices), so a later start on the same set-up goes straight to the renderer
// chosen before. Where there is no graphics device at all, OpenGL can only run on the CPU and nothing needs
// to be made or remembered.
#pragma once

#include "engine/platform/sdl/RendererChoice.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace engine
{

/// The device nodes a hardware OpenGL driver could draw through.
struct GraphicsDevices
{
    /// One sorted line per node: a DRM node with its kernel driver ("dri/renderD128 i915") or a node
    /// of a driver outside DRM ("nvidia0").
    std::string fingerprint;
    /// Some node was found.
    bool any = false;
};

/// What a renderer choice depends on, to recognise the same set-up on a later start.
struct GraphicsSetup
{
    /// SDL's video driver ("x11", "wayland").
    std::string videoDriver;
    /// $DISPLAY and $WAYLAND_DISPLAY.
    std::string x11Display, waylandDisplay;
    /// The SDL library in use ("2.26.5").
    std::string sdlVersion;
    /// The kernel's release and when the system's library index last changed (a driver installed).
    std::string system;
    /// The set variables that steer which OpenGL driver loads, one "NAME=value" line each.
    std::string environment;
    GraphicsDevices devices;
};

/// What the last automatic choice on a set-up was.
enum class RememberedRenderer
{
    /// Nothing usable is remembered: the choice is made by trying OpenGL.
    None,
    OpenGl,
    Software,
};

/// The graphics device nodes under `dev` (the entries of dri/ that are cards or render nodes, with their
/// drivers read from `sys`/class/drm/NAME/device/driver, and NVIDIA's and other drivers' own nodes).
/// Reads folder entries and links only.
GraphicsDevices graphicsDevices(const std::filesystem::path& dev = "/dev",
                                const std::filesystem::path& sys = "/sys");

/// The set-up this process draws on; the video driver and SDL version come from SDL.
GraphicsSetup currentGraphicsSetup(std::string videoDriver, std::string sdlVersion);

/// The set-up's key: 16 hexadecimal digits of a hash of all its parts.
std::string setupKey(const GraphicsSetup& setup);

/// True when OpenGL here can only be a software rasteriser: a local X display or Wayland, no graphics
/// device node at all and no indirect OpenGL asked for (it would draw on the X server's card).
bool openGlRunsOnlyOnTheCpu(const GraphicsSetup& setup);

/// The choice `file` remembers for the set-up `key`. None when the file is missing or made for another
/// set-up, and, with an error line naming the file and the reason, when it is damaged or not a plain file.
RememberedRenderer readRememberedRenderer(const std::filesystem::path& file, std::string_view key);

/// Remembers `choice` (OpenGl or Software) for `key` in `file`, replacing it atomically, unless it already
/// says so; creates the folder. Logs when it cannot.
void rememberRenderer(const std::filesystem::path& file, std::string_view key, RememberedRenderer choice);

/// How a window's renderer is decided on before anything is made.
struct RendererPlan
{
    ChoiceBasis basis = ChoiceBasis::Asked;
    /// Make SDL's accelerated renderer (and read its GL_RENDERER) first.
    bool tryOpenGl = true;
    /// The set-up's key when the outcome of trying OpenGL is to be remembered; empty otherwise.
    std::string key;
    /// What the memory said for this set-up (automatic choice only).
    RememberedRenderer remembered = RememberedRenderer::None;
};

/// The plan for `request` on `setup`, with the choice remembered in `memory` (none when empty). Only
/// the automatic choice reads the memory; it does not try OpenGL where it remembers the software renderer
/// or where OpenGL can only run on the CPU.
RendererPlan planRenderer(RendererRequest request, const GraphicsSetup& setup,
                          const std::filesystem::path& memory);

/// Once OpenGL was tried (SDL's accelerated renderer `driver` made, `glRenderer` read): remembers what the
/// automatic choice makes of it, also when OpenGL was asked for, and returns the basis of the line logged.
ChoiceBasis settleRenderer(const RendererPlan& plan, const std::filesystem::path& memory,
                           std::string_view driver, std::string_view glRenderer);

} // namespace engine
