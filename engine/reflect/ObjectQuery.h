// The object query that scenario scripts and dumps share: object paths as scripts write them, the
// fields every object answers, the registered fields of components, the world's own values (game,
// scene, music, preferences) and the game's numbered sounds. Every value read is an engine::Value
// (vectors are lists, records are objects), so one comparison serves fields, placement and clocks alike.
//
// A path reads as ROOT(/k)*(.segment([i])*)*: ROOT is a name (quoted when it holds spaces), a `#Type`,
// or one of the unquoted words game, scene, pref, music; `/k` is child k; a segment is an object field,
// else a component type on the object (`AudioSource[1]` is its second one) followed by a registered
// field; list entries take `[i]` and `.count`, vectors `.x .y .z .w` and `.r .g .b .a`.
#pragma once

#include "engine/core/Value.h"
#include "engine/core/World.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine
{

/// One dotted part of a path: a name and the list indices after it.
struct PathSegment
{
    std::string name;
    std::vector<int> indices;
};

/// A parsed object path.
struct ObjectPath
{
    enum class Root
    {
        Name,  ///< the first active object of that name
        Type,  ///< the first active object carrying a component of that registered type
        Game,  ///< game.time, game.frame
        Scene, ///< scene.name, scene.time, scene.index, scene.loads
        Pref,  ///< pref.KEY
        Music  ///< music.current
    };
    Root root = Root::Name;
    /// Object name, type name or preference key.
    std::string name;
    /// Child indices below the root object, outermost first.
    std::vector<int> children;
    std::vector<PathSegment> segments;

    /// Names an object (a name or type root and no field).
    bool isObject() const;
    /// The object part for messages: "'pad'/1", "object with #Button".
    std::string describeObject() const;
};

/// Parses a path; throws std::invalid_argument saying what is wrong.
ObjectPath parseObjectPath(const std::string& text);

/// A query that cannot be answered (a missing or inactive object, an unknown field); the message says
/// what is missing.
class QueryError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

/// The object a path's root and children name, or null. With `includeInactive` an inactive object is
/// taken when no active one matches.
GameObject* findObject(const World& world, const ObjectPath& path, bool includeInactive);

/// The object's own fields in the order dumps list them (aliases such as `active` left out).
const std::vector<std::string_view>& objectFieldNames();

/// A field every object answers (name, path, tag, active flags, placement, childCount, ...; see
/// docs/scenarios.md), or nothing for another name.
std::optional<Value> objectField(const GameObject& object, std::string_view name);

/// The value at a PATH.FIELD (or pref.KEY: null when absent); throws QueryError with what is missing.
Value readValue(World& world, const ObjectPath& path);

/// The clip names of the game's numbered sounds (GameDescription::soundNames); empty when the game
/// numbers none.
std::vector<std::string> soundNames(const World& world);

/// Name of the clip the music plays now: the last clip started with play(), while its source still
/// plays it (not stopped, not ended); empty when none.
std::string currentMusic(World& world);

} // namespace engine
