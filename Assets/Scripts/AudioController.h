// Plays the game's music and interface sounds from two indexed clip lists and remembers whether music
// and sounds are on. Lives on the persistent object "AudioController"; callers look it up by that name
// at the moment of use and skip the sound when it is absent.
#pragma once

#include "Scripts/Singleton.h"
#include "Scripts/Sound.h"
#include "engine/audio/AudioSource.h"

#include <string>
#include <vector>

/// The music and sound player (component on "AudioController").
class AudioController : public Singleton<AudioController>
{
  public:
    /// The component on the active object "AudioController", or null.
    static AudioController* find(engine::World& world);
    /// Plays `sound` at volume 1 through the controller, when the object exists.
    static void playSound(engine::World& world, Sound sound);
    /// The clip names of the soundList of the "AudioController" object (active first, else any), ""
    /// for an empty slot; empty without one. The game's numbered sounds for scenarios and dumps.
    static std::vector<std::string> soundNames(const engine::World& world);

    /// Music clips by index (scene data).
    std::vector<engine::AudioClip> musicList;
    /// Sound clips by index (scene data).
    std::vector<engine::AudioClip> soundList;
    /// The scene that was left last (written by the scene flow).
    std::string lastLevel;

    void start() override;
    /// Sets and stores the music switch (1 on); music already playing goes on.
    void changeMusicState(int state);
    /// Sets and stores the sound switch (1 on); sounds already playing go on.
    void changeSoundState(int state);
    /// With music on, makes musicList[clipId] the music source's clip and starts it from the beginning.
    /// The volume is not applied: the music plays at the music source's own volume.
    void playMusicClip(int clipId, float volume);
    /// With music on, starts again from the beginning the music last asked for by playMusicClip (the
    /// current scene's music, also when it was asked for while the music was off); nothing before any.
    void resumeMusic();
    /// Stops the music source, whatever the switch says.
    void stopMusicClip();
    /// With sounds on, plays soundList[clipId] once on the sound source at the volume factor.
    void playSoundClip(int clipId, float volume);
    /// Seconds to wait for `sound` to end (engine::clipWait); 0 when the soundList has no such clip.
    float soundWait(Sound sound) const;
    /// Stops the sound source: cuts every sound playing on it.
    void stopSoundClip();

    int musicState() const { return musicState_; }
    int soundState() const { return soundState_; }

    static void describe(engine::TypeBuilder<AudioController>& type);

  private:
    int musicState_ = 1;
    int soundState_ = 1;
    int musicClip_ = -1;
    engine::Ref<engine::AudioSource> musicSource_;
    engine::Ref<engine::AudioSource> soundSource_;
};
