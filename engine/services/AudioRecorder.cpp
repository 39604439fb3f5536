/*
 * Simulates playback by arithmetic on game time. A play stamps its clip with time_, which
 * beginFrame sets, and isPlaying compares that start plus the clip's length with time_, so a clip
 * can run out only when a new frame begins. Plays and stops also go through record into one
 * bounded list.
 */
#include "engine/services/AudioRecorder.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/services/SoundFile.h"

#include <algorithm>

namespace engine
{

AudioClip AudioRecorder::load(const std::string& name)
{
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
    // A length can come with a problem, as when a damaged Ogg page was skipped; the clip is still
    // used.
    if (!problem.empty())
        log::error("Audio: the sound clip " + file->string() + ": " + problem);
    auto clip = std::make_shared<AudioClipData>();
    clip->name = name;
    clip->length = *length;
    // Only loaded clips are cached, so a missing or unreadable one is looked up and logged again
    // on each load.
    return clips_[name] = clip;
}

int AudioRecorder::newSource()
{
    sources_[nextSource_];
    return nextSource_++;
}

void AudioRecorder::playOneShot(int source, const AudioClip& clip, float volume)
{
    if (!clip)
        return;
    Source& s = sources_[source];
    s.oneShots.push_back({clip, time_, false});
    // A factor of 0.5 on a source at volume 0.4 is recorded as 0.2.
    record({AudioEvent::Kind::PlayOneShot, source, clip->name, volume * s.volume, time_});
}

void AudioRecorder::play(int source, const AudioClip& clip, bool loop)
{
    if (!clip)
        return;
    Source& s = sources_[source];
    s.current = Playing{clip, time_, loop};
    latestPlay_ = AudioEvent{AudioEvent::Kind::Play, source, clip->name, s.volume, time_};
    record(*latestPlay_);
}

void AudioRecorder::stop(int source)
{
    Source& s = sources_[source];
    s.current.reset();
    s.oneShots.clear();
    // Stopping another source leaves the latest play standing.
    if (latestPlay_ && latestPlay_->source == source)
        latestPlay_.reset();
    record({AudioEvent::Kind::Stop, source, {}, s.volume, time_});
}

bool AudioRecorder::isPlaying(int source) const
{
    // A lookup with find, since operator[] would create the source; an unknown or released id
    // counts as silent.
    auto found = sources_.find(source);
    if (found == sources_.end())
        return false;
    const Source& s = found->second;
    return (s.current && sounds(*s.current)) ||
           std::any_of(s.oneShots.begin(), s.oneShots.end(), [&](const Playing& p) { return sounds(p); });
}

void AudioRecorder::setVolume(int source, float volume)
{
    sources_[source].volume = volume;
}

void AudioRecorder::releaseSource(int source)
{
    sources_.erase(source);
}

void AudioRecorder::beginFrame(double time)
{
    time_ = time;
    // Needs the new time_ first: a 2 s one-shot started at 10 is dropped once time_ reaches 12.
    for (auto& [id, s] : sources_)
        std::erase_if(s.oneShots, [&](const Playing& p) { return !sounds(p); });
}

void AudioRecorder::record(AudioEvent event)
{
    events_.push_back(std::move(event));
    if (events_.size() > kRecordedEvents)
        events_.pop_front();
}

} // namespace engine
