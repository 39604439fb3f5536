// The game's three integer preferences, read through the world's preference store.
#pragma once

#include "engine/core/World.h"
#include "engine/services/Preferences.h"

#include <string>

namespace prefs
{

/// "Player": 0 the child, 1 the mother; absent reads as 0.
inline constexpr const char* kPlayer = "Player";
/// "musicState" / "soundState": 1 on, any other value off; absent counts as 1.
inline constexpr const char* kMusicState = "musicState";
inline constexpr const char* kSoundState = "soundState";

/// The stored value, or fallback when absent (or with no store).
inline int get(engine::World& world, const std::string& key, int fallback = 0)
{
    auto* store = world.service<engine::PreferenceStore>();
    return store && store->hasKey(key) ? store->getInt(key, fallback) : fallback;
}

inline bool has(engine::World& world, const std::string& key)
{
    auto* store = world.service<engine::PreferenceStore>();
    return store && store->hasKey(key);
}

inline void set(engine::World& world, const std::string& key, int value)
{
    if (auto* store = world.service<engine::PreferenceStore>())
        store->setInt(key, value);
}

} // namespace prefs
