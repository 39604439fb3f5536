// The user's own folders for this game, after the XDG base directory rules: data (preferences, the
// photos of earlier versions, the remembered window), cache (pictures kept between runs) and the
// desktop's pictures folder (photos). Runs that must not touch the user's files point XDG_DATA_HOME,
// XDG_CACHE_HOME and XDG_PICTURES_DIR elsewhere.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine
{

/// The user's data folder for the described game (preferences, photos): $XDG_DATA_HOME/NAME or
/// ~/.local/share/NAME; created on first use. With no home folder, NAME in a private folder of this
/// run's own (mode 0700, made by mkdtemp, so never a shared or planted one), with an error line.
std::filesystem::path userDataFolder();

/// The user's cache folder for the described game (pictures kept between runs): $XDG_CACHE_HOME/NAME
/// or ~/.cache/NAME (with no home folder, NAME-cache in the run's private folder); not made here.
std::filesystem::path userCacheFolder();

/// The desktop's pictures folder, where photos go: $XDG_PICTURES_DIR when it is absolute (how runs and
/// tests redirect it), else the pictures folder of user-dirs.dirs in $XDG_CONFIG_HOME or ~/.config, else
/// ~/Pictures (with no home folder, Pictures in the run's private folder); not made here.
std::filesystem::path userPicturesFolder();

/// The pictures folder a user-dirs.dirs text names (its last XDG_PICTURES_DIR line: "$HOME/..." or an
/// absolute path in double quotes, backslash escapes allowed), with $HOME standing for `home`. The text
/// is read, never run. Empty when it names none, or names the home folder itself (the desktop's way
/// of saying there is none).
std::filesystem::path picturesFolderIn(std::string_view userDirs, const std::filesystem::path& home);

} // namespace engine
