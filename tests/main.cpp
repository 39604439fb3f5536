// The test program's main: the game is described to the engine, and the JSON text and the picture
// decoder are installed, as the program does; then every test runs.
#include "Scripts/RavloGame.h"
#include "engine/platform/sdl/SdlRasterizer.h"
#include "engine/reflect/Json.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    engine::describeGame(ravloGame());
    engine::installJsonText();
    engine::setRasterizer(engine::createSdlRasterizer());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
