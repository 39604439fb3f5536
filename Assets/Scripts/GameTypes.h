// The game's component types, by the names its scene files use. The program's main and the test, soak,
// fuzz and benchmark mains call registerGameTypes after engine::registerEngineTypes.
#pragma once

/// Registers every component type of the game; calling it again does nothing.
void registerGameTypes();
