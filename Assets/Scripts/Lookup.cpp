/*
 * Each lookup hands back its result, null included, and sends any complaint through error, which
 * puts the script's name in front.
 */
#include "Scripts/Lookup.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

engine::GameObject* Lookup::object(engine::World& world, const std::string& name) const
{
    engine::GameObject* found = world.find(name);
    if (!found)
        error("no object '" + name + "'");
    return found;
}

engine::GameObject* Lookup::child(engine::GameObject* object, int index) const
{
    engine::GameObject* kid = object ? object->child(index) : nullptr;
    // A null object is not reported again, as the lookup that gave it has already logged the
    // fault; nested lookups therefore write one line for one fault.
    if (object && !kid)
        error("'" + object->path() + "' has no child " + std::to_string(index));
    return kid;
}

void Lookup::error(const std::string& text) const
{
    engine::log::error(std::string(who_) + ": " + text);
}

void Lookup::missing(const engine::GameObject& object, const char* typeName) const
{
    error("'" + object.path() + "' has no " + typeName);
}

void Lookup::missingInField(const engine::GameObject* object, const char* field, const char* typeName) const
{
    if (object)
        error(std::string("'") + field + "' (" + object->path() + ") has no " + typeName);
    else
        error(std::string("'") + field + "' is not set");
}
