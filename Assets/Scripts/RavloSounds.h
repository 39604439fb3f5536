// The child's voice with a moving mouth: one call plays the voice clip and keeps the mouth talking for
// exactly the clip's length. The voice goes out through the sound source of the active object "ravlo"
// found at start, or, without one (the mother chosen), through this object's own sound source.
#pragma once

#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

/// The character voice component; its object carries an Animator with the bool "mouth".
class RavloSounds : public engine::Component
{
  public:
    /// The voice line to play.
    engine::AudioClip clip;

    void start() override;
    /// Starts one run of the mouth routine and returns at once (bound to a control on the character).
    void headSound();
    /// Mouth on, voice played once (one-shot, volume 1), wait the clip's length, mouth off. Runs overlap;
    /// none cancels another.
    engine::Routine mouthAnim();

    static void describe(engine::TypeBuilder<RavloSounds>& type);

  private:
    /// Falls back to this object's own sound source, adding one when it has none.
    void useOwnSource();

    engine::Ref<engine::AudioSource> source_;
};
