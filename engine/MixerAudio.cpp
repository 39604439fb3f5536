// The SDL_mixer device. Every sound plays on a mixer channel of its own: a source's current clip on one,
// each one-shot on another free one. Each channel remembers the source that started it last, so stopping a
// source halts exactly its channels, and a channel that ended and was taken by another source is left
// alone. Plays and stops are also passed to a headless device, which resolves clip names (with its error
// lines) and keeps the event record. When no audio device opens, that headless device is all there is.
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Resources.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

namespace engine
{

namespace
{

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkSamples = 1024;
constexpr int kMixerChannels = 32;

class MixerAudio final : public AudioDevice
{
  public:
    MixerAudio() { Mix_AllocateChannels(kMixerChannels); }

    ~MixerAudio() override
    {
        Mix_HaltChannel(-1);
        clips_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    AudioClip load(const std::string& name) override
    {
        if (auto cached = clips_.find(name); cached != clips_.end())
            return cached->second;
        if (!recorder_->load(name))
            return nullptr;
        const std::filesystem::path file = *findResource(name, ResourceKind::Sound);
        Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
        if (!chunk)
        {
            log::error("Audio: cannot decode the sound clip " + file.string() + ": " + Mix_GetError());
            return nullptr;
        }
        auto clip = std::make_shared<AudioClipData>();
        clip->name = name;
        clip->length = decodedLength(*chunk);
        clip->backend =
            std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
        return clips_[name] = clip;
    }

    int newSource() override
    {
        const int source = recorder_->newSource();
        volumes_[source] = 1;
        return source;
    }

    void playOneShot(int source, const AudioClip& clip, float volume) override
    {
        if (!clip)
            return;
        recorder_->playOneShot(source, clip, volume);
        start(source, clip, volume, false);
    }

    void play(int source, const AudioClip& clip, bool loop) override
    {
        if (!clip)
            return;
        recorder_->play(source, clip, loop);
        if (auto current = currentChannel_.find(source); current != currentChannel_.end())
        {
            if (channels_[current->second].source == source)
                halt(current->second);
            currentChannel_.erase(current);
        }
        if (int channel = start(source, clip, 1, loop); channel >= 0)
            currentChannel_[source] = channel;
    }

    void stop(int source) override
    {
        recorder_->stop(source);
        haltAll(source);
    }

    bool isPlaying(int source) const override
    {
        for (int channel = 0; channel < kMixerChannels; ++channel)
            if (channels_[channel].source == source && Mix_Playing(channel))
                return true;
        return false;
    }

    void setVolume(int source, float volume) override
    {
        recorder_->setVolume(source, volume);
        volumes_[source] = volume;
        for (int channel = 0; channel < kMixerChannels; ++channel)
            if (channels_[channel].source == source)
                applyVolume(channel);
    }

    void releaseSource(int source) override
    {
        haltAll(source);
        recorder_->releaseSource(source);
        volumes_.erase(source);
    }

    void setTime(double time) override { recorder_->setTime(time); }

    const std::vector<AudioEvent>& events() const override { return recorder_->events(); }

  private:
    struct Channel
    {
        int source = 0;
        /// The one-shot's volume factor (1 for a current clip).
        float volume = 1;
    };

    static float decodedLength(const Mix_Chunk& chunk)
    {
        int frequency = 0, channels = 0;
        Uint16 format = 0;
        if (!Mix_QuerySpec(&frequency, &format, &channels))
            return 0;
        const double bytesPerSecond =
            static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
        return bytesPerSecond > 0 ? static_cast<float>(chunk.alen / bytesPerSecond) : 0;
    }

    /// Starts a clip on a free channel; the channel, or -1 when every channel is busy.
    int start(int source, const AudioClip& clip, float volume, bool loop)
    {
        auto* chunk = static_cast<Mix_Chunk*>(clip->backend.get());
        const int channel = chunk ? Mix_GroupAvailable(-1) : -1;
        if (channel < 0)
            return -1;
        channels_[channel] = {source, volume};
        applyVolume(channel);
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0)
        {
            channels_[channel] = {};
            return -1;
        }
        return channel;
    }

    void applyVolume(int channel)
    {
        auto found = volumes_.find(channels_[channel].source);
        const float sourceVolume = found == volumes_.end() ? 1 : found->second;
        const float volume = std::clamp(channels_[channel].volume * sourceVolume, 0.0f, 1.0f);
        Mix_Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    }

    void halt(int channel)
    {
        Mix_HaltChannel(channel);
        channels_[channel] = {};
    }

    void haltAll(int source)
    {
        for (int channel = 0; channel < kMixerChannels; ++channel)
            if (channels_[channel].source == source)
                halt(channel);
        currentChannel_.erase(source);
    }

    std::unique_ptr<AudioDevice> recorder_ = createHeadlessAudio();
    std::map<std::string, AudioClip> clips_;
    std::map<int, float> volumes_;
    std::map<int, int> currentChannel_;
    Channel channels_[kMixerChannels];
};

} // namespace

std::unique_ptr<AudioDevice> createMixerAudio()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
    {
        if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSamples) == 0)
            return std::make_unique<MixerAudio>();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    log::info("Audio: no audio device, running silently");
    return createHeadlessAudio();
}

} // namespace engine
