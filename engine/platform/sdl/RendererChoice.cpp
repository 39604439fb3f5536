/*
 * Decides from reported names whether SDL's software renderer should draw, and words the log line
 * about it. An explicit request settles the matter; otherwise the driver must be OpenGL and its
 * renderer string must name a known CPU rasteriser. Nothing here calls SDL or keeps state.
 */
#include "engine/platform/sdl/RendererChoice.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace engine
{

namespace
{

// The lambda takes unsigned char because std::tolower is undefined for negative values other than
// EOF.
std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool isOpenGlDriver(std::string_view driver)
{
    // A prefix test, so "opengles2" counts as well as "opengl".
    return driver.starts_with("opengl");
}

} // namespace

bool isSoftwareRasteriser(std::string_view glRenderer)
{
    // Mesa's llvmpipe and softpipe (also under zink or virgl's host), its old swrast ("Software
    // Rasterizer"), OpenSWR, and the fallbacks of other systems.
    static constexpr std::array<std::string_view, 6> kNames = {
        "llvmpipe", "softpipe", "software rasterizer", "swr (", "gdi generic", "apple software renderer"};
    // The known names are in lower case, so the input must be lowered before the substring search.
    const std::string name = lowered(glRenderer);
    return std::any_of(kNames.begin(), kNames.end(),
                       [&](std::string_view known) { return name.find(known) != std::string::npos; });
}

bool choosesSoftwareRenderer(RendererRequest request, std::string_view driver, std::string_view glRenderer)
{
    switch (request)
    {
    case RendererRequest::Software:
        return true;
    case RendererRequest::OpenGl:
        return false;
    case RendererRequest::Auto:
        break;
    }
    // An empty glRenderer matches no known name, so an unknown OpenGL keeps the accelerated
    // renderer.
    return isOpenGlDriver(driver) && isSoftwareRasteriser(glRenderer);
}

std::string rendererChoiceLine(ChoiceBasis basis, std::string_view driver, std::string_view glRenderer,
                               int pacedHz)
{
    // Indexed by the value of ChoiceBasis, so the order here must follow the enum's.
    static constexpr std::array<std::string_view, 4> kBasis = {
        "asked for", "chosen", "remembered",
        "chosen; no graphics device here, so OpenGL would run on the CPU"};
    // Tried, "software", "llvmpipe" and 60 give "renderer: software (chosen; the OpenGL here is
    // llvmpipe), frames paced at 60 Hz".
    std::string line =
        "renderer: " + std::string(driver) + " (" + std::string(kBasis[static_cast<size_t>(basis)]);
    if (!glRenderer.empty())
        line += (driver == "software" ? "; the OpenGL here is " : "; OpenGL by ") + std::string(glRenderer);
    else if (basis == ChoiceBasis::Remembered && driver == "software")
        line += "; the OpenGL here ran on the CPU";
    line += ")";
    if (pacedHz > 0)
        line += ", frames paced at " + std::to_string(pacedHz) + " Hz";
    return line;
}

} // namespace engine
