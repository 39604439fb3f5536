// The game as the engine is told of it: its name for folders and messages, its help text and its
// numbered sounds. The program's main passes it on; test and benchmark mains describe it the same way.
#pragma once

#include "engine/core/Game.h"

/// Ravlo's description; the version is left for the program to fill in.
engine::GameDescription ravloGame();
