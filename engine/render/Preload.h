// Making a scene's pictures before the scene loads, while something else (a loading screen, a splash)
// is on screen, so that the frame that loads the scene and the first frame that draws it do not have to
// rasterise them.
#pragma once

#include "engine/core/World.h"

#include <string>
#include <vector>

namespace engine
{

/// Resource names of the sprites a scene file names (its includes too, and the animation resources it
/// names), each once, in file order; empty when the file cannot be read.
std::vector<std::string> spriteNamesOfScene(const std::string& sceneName);

/// Has the world's renderer load the sprites that scene `sceneName` names, once the next frame has been
/// shown, and make them ahead of use (Renderer::prepareLater); they are held until that scene has loaded
/// and been drawn. Does nothing without a renderer or for a scene that is not in the build order.
void preloadScene(World& world, const std::string& sceneName);

} // namespace engine
