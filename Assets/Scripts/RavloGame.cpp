/*
 * Builds the engine's description of the game and returns it by value, passing on the address of
 * AudioController::soundNames rather than a list made here.
 */
#include "Scripts/RavloGame.h"

#include "Scripts/AudioController.h"

engine::GameDescription ravloGame()
{
    engine::GameDescription game;
    game.name = "ravlo";
    game.title = "Ravlo";
    game.desktopId = "io.ravlo.Ravlo";
    game.usage = "Ravlo, a dress-up game for children of 3 to 7: pick Ravlo or her mother, dress her from\n"
                 "the two wardrobe boxes and take her photo.\n";
    game.soundNames = &AudioController::soundNames;
    return game;
}
