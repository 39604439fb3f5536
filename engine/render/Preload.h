// Making a scene's pictures before the scene loads, while something else (a loading screen, a splash)
// is on screen, so that the frame that loads the scene and the first frame that draws it do not have to
// rasterise them.
#pragma once

#include "engine/core/World.h"

#include <functional>
#include <string>
#include <vector>

namespace engine
{

/// Lists the sprite resource names a scene names (spriteNamesOfScene of the scene files).
using SceneSpriteNames = std::function<std::vector<std::string>(const std::string& sceneName)>;

/// Has the world's renderer load the sprites that scene `sceneName` names (as the renderer's
/// SceneSpriteNames lists them) and make them ahead of use (Renderer::prepareLater): the scene's files
/// and the sprites' files are read on a thread of their own, SceneSpriteNames included, and a frame after
/// the next one takes them once they are read; they are held until that scene has loaded and been drawn. Does
/// nothing without a renderer, without a way to list a scene's sprites, or for a scene that is not in the
/// build order.
void preloadScene(World& world, const std::string& sceneName);

} // namespace engine
