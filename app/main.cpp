// The game's entry point: the game describes itself, the app does everything else (app/App).
#include "Scripts/GameTypes.h"
#include "Scripts/RavloGame.h"
#include "app/App.h"
#include "engine/EngineTypes.h"

int main(int argc, char** argv)
{
    engine::registerEngineTypes();
    registerGameTypes();
    engine::GameDescription game = ravloGame();
    game.version = RAVLO_VERSION;
    return engine::appMain(argc, argv, game);
}
