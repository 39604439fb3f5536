// The test program's main: the game is described to the engine as the program's main does, then every
// test runs.
#include "Scripts/RavloGame.h"
#include "engine/reflect/Json.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    engine::describeGame(ravloGame());
    engine::installJsonText();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
