// The user's own folders for this game, after the XDG base directory rules: data (preferences, photos,
// the remembered window) and cache (pictures kept between runs). Runs that must not touch the user's
// files point XDG_DATA_HOME and XDG_CACHE_HOME elsewhere.
#pragma once

#include <filesystem>

namespace engine
{

/// The user's data folder for the described game (preferences, photos): $XDG_DATA_HOME/NAME or
/// ~/.local/share/NAME; created on first use. With no home folder, NAME in a private folder of this
/// run's own (mode 0700, made by mkdtemp, so never a shared or planted one), with an error line.
std::filesystem::path userDataFolder();

/// The user's cache folder for the described game (pictures kept between runs): $XDG_CACHE_HOME/NAME
/// or ~/.cache/NAME (with no home folder, NAME-cache in the run's private folder); not made here.
std::filesystem::path userCacheFolder();

} // namespace engine
