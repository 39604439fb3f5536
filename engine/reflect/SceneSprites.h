// The pictures a scene file names, read from the file without building anything, so that they can be
// made ahead of the scene's load (preloadScene).
#pragma once

#include <string>
#include <vector>

namespace engine
{

/// Resource names of the sprites a scene file names (its includes too, and the animation resources it
/// names), each once, in file order; empty when the file cannot be read.
std::vector<std::string> spriteNamesOfScene(const std::string& sceneName);

} // namespace engine
