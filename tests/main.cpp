// The test program's main: the engine's and the game's types are registered, the game is described to
// the engine and the picture decoder is installed, as the program does; then every test runs.
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "engine/EngineTypes.h"
#include "engine/platform/sdl/SdlRasterizer.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    engine::registerEngineTypes();
    registerGameTypes();
    engine::describeGame(ravloGame());
    engine::setRasterizer(engine::createSdlRasterizer());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
