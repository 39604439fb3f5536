// The interface sounds the game's scripts play, by name. Each value is the sound's index in the
// AudioController's soundList, which the scenes define (scenes/parts/audio_controller.json and
// scenes/Splash.json); the two must change together.
#pragma once

/// A sound of the AudioController's soundList.
enum class Sound : int
{
    /// A back button.
    Back = 4,
    /// The camera shutter of a photo.
    Shutter = 5,
    /// The right box opening or closing.
    BoxRight = 12,
    /// The left box opening or closing.
    BoxLeft = 13,
    /// The two figures coming into the chooser.
    FiguresIn = 14,
    /// A button pressed, an item picked up or put on.
    Pop = 15,
    /// The mother's voice line.
    MotherVoice = 16,
    /// The child's voice line.
    ChildVoice = 18,
    /// The child's line when her photo page opens.
    ChildPhoto = 20,
    /// An item thrown away, or her whole outfit taken off at once (a soft whoosh).
    ItemAway = 21,
    /// The photo page of a photo the gallery did not keep: a soft, falling "oh-oh".
    PhotoNotKept = 22,
    /// An item lands on her: a soft chime.
    ItemOn = 23,
    /// The child's delight at a whole outfit.
    ChildOutfit = 24,
    /// The mother's delight at a whole outfit.
    MotherOutfit = 25,
    /// A tap on a control that cannot act now.
    NotNow = 26,
};
