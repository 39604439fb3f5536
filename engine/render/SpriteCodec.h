// Sprite fields in scene files: the sprite's resource name ("bg1"), loaded by name when read; null for
// no sprite. A missing resource leaves the field empty (loadSprite logs an error line naming it).
#pragma once

#include "engine/reflect/Registry.h"
#include "engine/render/Sprite.h"

namespace engine
{

template <> struct Codec<SpriteRef>
{
    static nlohmann::json write(const SpriteRef& sprite)
    {
        if (!sprite)
            return nullptr;
        return sprite->name();
    }
    static void read(SpriteRef& sprite, const nlohmann::json& json, LoadContext& context)
    {
        if (json.is_null())
        {
            sprite.reset();
            return;
        }
        if (!json.is_string())
            context.fail("expected a sprite name");
        sprite = loadSprite(json.get<std::string>());
    }
    static void remap(SpriteRef&, const CloneMap&) {}
};

} // namespace engine
