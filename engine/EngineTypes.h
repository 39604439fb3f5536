// What the engine registers before anything runs: every engine module's component types and the text
// format of field values (JSON). The program's main, the test, soak, fuzz and benchmark mains call it
// first, then the game's registerGameTypes.
#pragma once

namespace engine
{

/// Registers the component types of the render, ui, physics, animation and audio modules and installs
/// JSON as the text of Values; calling it again does nothing.
void registerEngineTypes();

} // namespace engine
