// One wardrobe room as the scenes list it: the background picture, the music that belongs to it and the
// picture the photo room shows of it while no camera picture comes.
#pragma once

#include "engine/core/Registry.h"
#include "engine/render/SpriteCodec.h"

/// An entry of `RandomBG::rooms` (scene data).
struct Room
{
    /// The wardrobe room's background (24 x 10 world units), e.g. "bg3".
    engine::SpriteRef background;
    /// Index of the room's music in the AudioController's `musicList`.
    int music = 0;
    /// The photo room's backdrop while no camera picture comes (16:9, stretched to the view).
    engine::SpriteRef photoBackdrop;

    static void describe(engine::RecordBuilder<Room>& record);
};
