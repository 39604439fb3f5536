// The game's entry point: the game describes itself, the app does everything else (app/App).
#include "Scripts/RavloGame.h"
#include "app/App.h"

int main(int argc, char** argv)
{
    engine::GameDescription game = ravloGame();
    game.version = RAVLO_VERSION;
    return engine::appMain(argc, argv, game);
}
