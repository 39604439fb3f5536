// The test program's main: the engine's and the game's types are registered, the game is described to
// the engine and the picture decoder is installed, as the program does; then every test runs. Photos of
// a test that does not choose its own pictures folder go to a new folder of this run in the temporary
// folder, removed at the end: never to the home folder of whoever runs the tests, nor to a folder that
// runs side by side share.
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "engine/EngineTypes.h"
#include "engine/platform/sdl/SdlRasterizer.h"
#include "scoped_temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    const ScopedTempDir pictures("test-pictures");
    ::setenv("XDG_PICTURES_DIR", pictures.path().c_str(), 1);
    engine::registerEngineTypes();
    registerGameTypes();
    engine::describeGame(ravloGame());
    engine::setRasterizer(engine::createSdlRasterizer());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
