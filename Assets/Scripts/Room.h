// One wardrobe room as the scenes list it: the background picture, the music that belongs to it, the
// picture the photo room shows of it while no camera picture comes, the colour around the game and its
// moving pieces.
#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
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
    /// The camera's background while the room shows: the colour around the game on a window narrower
    /// than 4:3 or wider than 21:9. Alpha 0 (unset) keeps the camera's own.
    engine::Color surround{0, 0, 0, 0};
    /// The room's moving pieces (clouds, a butterfly, ...): active only while the room is shown (may be
    /// unset).
    engine::Ref<engine::GameObject> life;

    static void describe(engine::RecordBuilder<Room>& record);
};
