// Which of SDL's renderers draws the window. A graphics card draws best through OpenGL; where the only
// OpenGL is a software rasteriser (Mesa's llvmpipe or softpipe, as on a machine without a graphics card
// or under Xvfb), SDL's own software renderer draws the same frames for a fraction of the CPU and
// memory. The choice is made from the names the renderer reports, so it is a plain function.
#pragma once

#include "engine/platform/linux/WindowOptions.h"

#include <string>
#include <string_view>

namespace engine
{

/// True when an OpenGL renderer string (GL_RENDERER) names a rasteriser that runs on the CPU.
bool isSoftwareRasteriser(std::string_view glRenderer);

/// True when the window should be drawn by SDL's software renderer: it was asked for, or the choice is
/// automatic and the accelerated renderer SDL made (`driver`, SDL's renderer name such as "opengl") is
/// an OpenGL one whose GL_RENDERER string (`glRenderer`, empty when unknown) is a software rasteriser.
bool choosesSoftwareRenderer(RendererRequest request, std::string_view driver, std::string_view glRenderer);

/// How the renderer that draws was decided on.
enum class ChoiceBasis
{
    /// `--renderer` named it.
    Asked,
    /// OpenGL was made and its GL_RENDERER read.
    Tried,
    /// An earlier start on the same graphics set-up tried it.
    Remembered,
    /// There is no graphics device for OpenGL to run on.
    NoGraphicsDevice,
};

/// The one log line that tells which renderer draws and why; `glRenderer` is empty when OpenGL was not
/// made; `pacedHz` is the rate the game paces its frames at (0: presenting waits for the display).
std::string rendererChoiceLine(ChoiceBasis basis, std::string_view driver, std::string_view glRenderer,
                               int pacedHz);

} // namespace engine
