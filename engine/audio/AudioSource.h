// A sound source on a scene object: one current clip that starts and stops, and clips played once on
// top of it at a volume factor. Plays through the world's audio device; with none, it stays silent.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Registry.h"
#include "engine/services/Audio.h"

namespace engine
{

/// Scene files name a clip by its resource name (a missing clip leaves the field empty); dumps show the name.
template <> struct Codec<AudioClip>
{
    static Value write(const AudioClip& clip);
    static void read(AudioClip& clip, const Value& data, LoadContext& context);
    static void remap(AudioClip&, const CloneMap&) {}
};

/// A sound source component (type "AudioSource").
class AudioSource : public Component
{
  public:
    /// The current clip (scene data or code).
    AudioClip clip;
    /// The source's own volume, 0..1, applied to everything it plays.
    float volume = 1;
    /// The current clip starts again when it ends.
    bool loop = false;
    /// Starts the current clip when the component wakes.
    bool playOnAwake = false;

    /// Starts the current clip from its beginning.
    void play();
    /// Stops the current clip and every one-shot of this source.
    void stop();
    /// Plays a clip once on top of whatever plays, at volume × the source's volume.
    void playOneShot(const AudioClip& oneShot, float volumeScale = 1);
    bool isPlaying() const;

    void awake() override;
    void onDestroy() override;
    static void describe(TypeBuilder<AudioSource>& type);

  private:
    int source();
    AudioDevice* device() const;
    int sourceId_ = -1;
};

} // namespace engine
