// Sprite fields in scene files: the sprite's resource name ("bg1"), loaded by name when read; null for
// no sprite. A missing resource leaves the field empty (loadSprite logs an error line naming it).
#pragma once

#include "engine/core/Registry.h"
#include "engine/render/Sprite.h"

namespace engine
{

template <> struct Codec<SpriteRef>
{
    static Value write(const SpriteRef& sprite)
    {
        if (!sprite)
            return nullptr;
        return sprite->name();
    }
    static void read(SpriteRef& sprite, const Value& data, LoadContext& context)
    {
        if (data.isNull())
        {
            sprite.reset();
            return;
        }
        if (!data.isString())
            context.fail("expected a sprite name");
        sprite = loadSprite(data.asString());
    }
    static void remap(SpriteRef&, const CloneMap&) {}
};

} // namespace engine
