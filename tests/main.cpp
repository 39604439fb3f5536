// The test program's main: the engine's and the game's types are registered, the game is described to
// the engine and the picture decoder is installed, as the program does; then every test runs. Photos of
// a test that does not choose its own pictures folder go to the temporary folder, never to the home
// folder of whoever runs the tests.
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "engine/EngineTypes.h"
#include "engine/platform/sdl/SdlRasterizer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    const std::string pictures = (std::filesystem::temp_directory_path() / "ravlo-test-pictures").string();
    ::setenv("XDG_PICTURES_DIR", pictures.c_str(), 0);
    engine::registerEngineTypes();
    registerGameTypes();
    engine::describeGame(ravloGame());
    engine::setRasterizer(engine::createSdlRasterizer());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
