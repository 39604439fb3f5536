// The headless audio device plays nothing and keeps time instead: a clip counts as playing from the game
// time it started until its length has passed (a looped current clip until it is stopped). It also serves
// as the silent stand-in when no audio device opens, and as the event recorder of the mixer device.
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/services/Audio.h"

#include <algorithm>
#include <map>

namespace engine
{

namespace
{

// Keeps each sound as a start time against a clock that moves only through setTime, so whether it
// still plays is worked out when asked. load supplies the shared clip data whose length this rests
// on; play and playOneShot stamp the clip with the current time, and they and stop append to a
// bounded event list. Sources live in one map, where playing, stopping or setting a volume creates
// a missing entry, while isPlaying and releaseSource do not.
class HeadlessAudio final : public AudioDevice
{
  public:
    AudioClip load(const std::string& name) override
    {
        // Only successful loads are cached, so a missing or unreadable clip is searched for and
        // logged again on each request.
        if (auto cached = clips_.find(name); cached != clips_.end())
            return cached->second;
        std::optional<std::filesystem::path> file = findResource(name, ResourceKind::Sound);
        if (!file)
        {
            log::error("Audio: no sound clip named \"" + name + "\"");
            return nullptr;
        }
        std::string problem;
        std::optional<float> length = soundFileLength(*file, &problem);
        if (!length)
        {
            log::error("Audio: cannot read the sound clip " + file->string() + ": " + problem);
            return nullptr;
        }
        // A problem reported along with a length is not fatal: it is logged and the clip is still
        // used.
        if (!problem.empty())
            log::error("Audio: the sound clip " + file->string() + ": " + problem);
        auto clip = std::make_shared<AudioClipData>();
        clip->name = name;
        clip->length = *length;
        return clips_[name] = clip;
    }

    int newSource() override
    {
        // The lookup itself creates the entry, at volume 1. Ids only count up, so a released one
        // is not handed out again.
        sources_[nextSource_];
        return nextSource_++;
    }

    void playOneShot(int source, const AudioClip& clip, float volume) override
    {
        if (!clip)
            return;
        Source& s = sources_[source];
        // One-shots pile up beside the current clip. The call's volume reaches only the event: 0.5
        // on a source at 0.8 is recorded as 0.4.
        s.oneShots.push_back({clip, time_, false});
        record({AudioEvent::Kind::PlayOneShot, source, clip->name, volume * s.volume, time_});
    }

    void play(int source, const AudioClip& clip, bool loop) override
    {
        if (!clip)
            return;
        Source& s = sources_[source];
        // Replaces the current clip, or restarts the same one from now; one-shots carry on.
        s.current = Playing{clip, time_, loop};
        record({AudioEvent::Kind::Play, source, clip->name, s.volume, time_});
    }

    void stop(int source) override
    {
        // The source keeps its volume, and the event is recorded even if nothing was playing.
        Source& s = sources_[source];
        s.current.reset();
        s.oneShots.clear();
        record({AudioEvent::Kind::Stop, source, {}, s.volume, time_});
    }

    bool isPlaying(int source) const override
    {
        auto found = sources_.find(source);
        if (found == sources_.end())
            return false;
        const Source& s = found->second;
        return (s.current && sounds(*s.current)) ||
               std::any_of(s.oneShots.begin(), s.oneShots.end(), [&](const Playing& p) { return sounds(p); });
    }

    void setVolume(int source, float volume) override { sources_[source].volume = volume; }

    void releaseSource(int source) override { sources_.erase(source); }

    void setTime(double time) override
    {
        // Must come before the pruning, since sounds() reads time_. An ended current clip stays
        // stored but no longer counts as playing.
        time_ = time;
        for (auto& [id, s] : sources_)
            std::erase_if(s.oneShots, [&](const Playing& p) { return !sounds(p); });
    }

    const std::deque<AudioEvent>& events() const override { return events_; }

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

    // The end is exclusive: a clip of 1.5 s started at 2.0 sounds at 3.4 but not at 3.5.
    bool sounds(const Playing& p) const { return p.loop || time_ < p.start + p.clip->length; }

    void record(AudioEvent event)
    {
        events_.push_back(std::move(event));
        if (events_.size() > kRecordedEvents)
            events_.pop_front();
    }

    std::map<std::string, AudioClip> clips_;
    std::map<int, Source> sources_;
    int nextSource_ = 1;
    double time_ = 0;
    std::deque<AudioEvent> events_;
};

} // namespace

std::unique_ptr<AudioDevice> createHeadlessAudio()
{
    return std::make_unique<HeadlessAudio>();
}

} // namespace engine
