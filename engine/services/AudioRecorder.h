// An audio device that plays nothing and keeps time instead: a clip counts as playing from the game
// time it started until its length has passed (a looped current clip until it is stopped), and every
// play and stop is recorded. It is the headless device, the silent stand-in when no audio device opens,
// and the event record of the mixer device.
#pragma once

#include "engine/services/Audio.h"

#include <map>
#include <optional>
#include <vector>

namespace engine
{

/// The silent, recording audio device; clips are looked up as sound resources in data/.
class AudioRecorder final : public AudioDevice
{
  public:
    AudioClip load(const std::string& name) override;
    int newSource() override;
    void playOneShot(int source, const AudioClip& clip, float volume) override;
    void play(int source, const AudioClip& clip, bool loop) override;
    void stop(int source) override;
    bool isPlaying(int source) const override;
    void setVolume(int source, float volume) override;
    void releaseSource(int source) override;
    /// Takes the game time (seconds) and forgets the one-shots that have ended.
    void beginFrame(double time) override;
    void setPaused(bool paused) override { paused_ = paused; }
    bool paused() const override { return paused_; }
    const std::deque<AudioEvent>& events() const override { return events_; }
    const std::optional<AudioEvent>& latestPlay() const override { return latestPlay_; }

  private:
    struct Playing
    {
        AudioClip clip;
        double start = 0;
        bool loop = false;
    };
    struct Source
    {
        float volume = 1;
        std::optional<Playing> current;
        std::vector<Playing> oneShots;
    };

    bool sounds(const Playing& p) const { return p.loop || time_ < p.start + p.clip->length; }
    void record(AudioEvent event);

    std::map<std::string, AudioClip> clips_;
    std::map<int, Source> sources_;
    int nextSource_ = 1;
    double time_ = 0;
    bool paused_ = false;
    std::deque<AudioEvent> events_;
    std::optional<AudioEvent> latestPlay_;
};

} // namespace engine
