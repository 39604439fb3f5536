// Sound clip fields in scene files hold the clip's resource name. A missing clip leaves the field empty
// (the device logs an error line naming it), so the scene still loads and only that sound is silent.
#include "engine/audio/AudioSource.h"

#include "engine/core/World.h"

namespace engine
{

Value Codec<AudioClip>::write(const AudioClip& clip)
{
    return clip ? Value(clip->name) : Value();
}

void Codec<AudioClip>::read(AudioClip& clip, const Value& data, LoadContext& context)
{
    if (data.isNull())
    {
        clip.reset();
        return;
    }
    if (!data.isString())
        context.fail("expected a sound clip name");
    // The world may have no audio device; the clip then becomes null and loading goes on.
    AudioDevice* device = context.world().service<AudioDevice>();
    clip = device ? device->load(data.asString()) : nullptr;
}

void AudioSource::describe(TypeBuilder<AudioSource>& type)
{
    type.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .property("playing", [](const AudioSource& s) { return Value(s.isPlaying()); })
        .operation("play", &AudioSource::play)
        .operation("stop", &AudioSource::stop);
}

AudioDevice* AudioSource::device() const
{
    return world().service<AudioDevice>();
}

// Gives the device's id for this source, made on first use; without a device it stays -1. A
// negative sourceId_ means no source exists yet.
int AudioSource::source()
{
    AudioDevice* audio = device();
    if (audio && sourceId_ < 0)
        sourceId_ = audio->newSource();
    // The volume field is handed over only here, so a change made while a clip plays reaches the
    // device at the next play or playOneShot.
    if (audio)
        audio->setVolume(sourceId_, volume);
    return sourceId_;
}

void AudioSource::awake()
{
    if (playOnAwake)
        play();
}

void AudioSource::onDestroy()
{
    // A component that never played has no source to release.
    if (AudioDevice* audio = device(); audio && sourceId_ >= 0)
    {
        audio->stop(sourceId_);
        audio->releaseSource(sourceId_);
    }
    // Back to -1, so the released id is not used again.
    sourceId_ = -1;
}

void AudioSource::play()
{
    // The clip is tested before source() runs, so an empty clip creates no source on the device.
    if (AudioDevice* audio = device(); audio && clip)
        audio->play(source(), clip, loop);
}

void AudioSource::stop()
{
    if (AudioDevice* audio = device(); audio && sourceId_ >= 0)
        audio->stop(sourceId_);
}

void AudioSource::playOneShot(const AudioClip& oneShot, float volumeScale)
{
    if (AudioDevice* audio = device(); audio && oneShot)
        audio->playOneShot(source(), oneShot, volumeScale);
}

bool AudioSource::isPlaying() const
{
    // Reads sourceId_ directly instead of through source(), so asking creates nothing.
    AudioDevice* audio = device();
    return audio && sourceId_ >= 0 && audio->isPlaying(sourceId_);
}

} // namespace engine
