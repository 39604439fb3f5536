/*
 * Keeps one process-wide game description, which describeGame replaces whole; a reference from
 * describedGame therefore shows later replacements too.
 */
#include "engine/core/Game.h"

#include <cctype>

namespace engine
{

namespace
{
GameDescription& current()
{
    static GameDescription game;
    return game;
}
} // namespace

void describeGame(GameDescription game)
{
    current() = std::move(game);
}

const GameDescription& describedGame()
{
    return current();
}

std::string contentFolderVariable()
{
    std::string variable;
    // A name such as my-game2 gives MY_GAME2_CONTENT_DIR.
    for (char c : current().name)
        variable += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
    return variable + "_CONTENT_DIR";
}

} // namespace engine
