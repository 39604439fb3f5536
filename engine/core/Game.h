// What the engine must know of the game it plays but may not name itself: the game's name (its folders
// and messages), its version and help text, and the clip names behind its numbered sounds. The program
// describes the game once, before anything else runs; tests and benchmarks do the same in their mains.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine
{

class World;

/// The game as the engine sees it; filled by the game, passed in by the program's main.
struct GameDescription
{
    /// Lower-case name: the folders NAME in $XDG_DATA_HOME, $XDG_CACHE_HOME and PREFIX/share, the
    /// content variable NAME_CONTENT_DIR (upper case), and the program's messages.
    std::string name;
    /// The name as people read it: the window's title.
    std::string title;
    /// The desktop's id for the game (reverse DNS, as the launcher and the AppStream file are named):
    /// the window's class, by which the desktop matches the window to its launcher.
    std::string desktopId;
    /// Version text, as --version prints it after the name.
    std::string version;
    /// The game's own lines at the top of --help (the program's options follow).
    std::string usage;
    /// The clip names of the game's numbered sounds in index order ("" for an empty slot): scenarios
    /// resolve `sound N` through it and dumps mark one-shots with their index. Unset: no numbered sounds.
    std::function<std::vector<std::string>(const World&)> soundNames;
};

/// Makes `game` the game the engine plays; call before the first folder or resource lookup.
void describeGame(GameDescription game);

/// The game described last (an empty description before that).
const GameDescription& describedGame();

/// NAME_CONTENT_DIR for the described game: the variable naming a content folder to use.
std::string contentFolderVariable();

} // namespace engine
