// The SDL audio device: our own voice mixer (engine/platform/sdl/VoiceMixer.h) summed in SDL's audio
// callback, on clips decoded to samples by engine/platform/sdl/SoundDecoder.h. Opening the audio device
// (SDL probes its drivers, slow on a machine without a sound card) and decoding clips run on a worker
// thread the device owns, so neither delays the first frame. The worker starts with the second frame:
// probing the drivers holds process-wide locks that slowed the first frame's components by several
// milliseconds. The worker opens the audio subsystem and a device for float stereo at kMixRate (SDL
// converts to whatever the device plays), publishes the outcome in an atomic state (opening, open,
// failed), then decodes the clips load() queued, in order; a clip somebody asked to play moves to the
// front of the queue. Each clip's backend is a slot that receives its samples; the queue and the
// hand-over are guarded by a mutex. The main thread touches the mixer only once the device is open, and
// then only under SDL's device lock, for a few voice changes at a time; the callback neither allocates
// nor waits on anything else.
//
// Clip names and lengths (from the files' headers) come at once from an AudioRecorder, which also keeps
// the event record: every play and stop is recorded when it is asked for. A play asked before the device
// is open or before its clip is decoded waits as a pending play, and starts on the main thread as soon as
// its samples are there (checked in beginFrame, once per frame, and in every call that loads, plays, stops
// or changes a source). A pending one-shot that could not start within kOneShotPatience of game time is
// dropped; a pending current clip waits as long as it takes. A pending play counts as playing; stop and
// releaseSource drop the source's pending plays, play replaces its pending current clip, and the source's
// volume is read when a play starts. A clip that fails to decode never plays. When no device opens,
// pending plays are dropped and the recorder is all there is. Only the destructor waits for the
// worker: it joins it, then closes the device (which waits for the callback) before the clips go.
//
// A clip longer than kStreamedAboveSeconds (the music) keeps only its file's bytes: each play of it is a
// MusicStream the worker decodes a little ahead into a lock-free ring the callback reads, topped up every
// kTopUpInterval while any plays and at once when one starts. A stream lives, shared by the worker, until
// its voice no longer sounds in the mixer (stopped and faded out, or ended). A long clip that is not a
// plain kMixRate mono or stereo Vorbis stream is decoded whole like the others.
//
// Every sound is a voice of its own: a source's current clip one, each one-shot another. The device
// remembers each voice's source, so stopping a source stops exactly its voices.
#include "engine/platform/sdl/MixerAudio.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/sdl/MusicStream.h"
#include "engine/platform/sdl/SoundDecoder.h"
#include "engine/platform/sdl/VoiceMixer.h"
#include "engine/services/AudioRecorder.h"
#include "engine/services/SoundFile.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace engine
{

namespace
{

/// Frames SDL asks the callback for at a time (23 ms at kMixRate).
constexpr Uint16 kCallbackFrames = 1024;
/// Game seconds a one-shot may wait for its clip; a click heard later than that only confuses.
constexpr double kOneShotPatience = 0.5;
/// The frame (counted in beginFrame calls) whose start starts the worker.
constexpr int kWorkerFrame = 2;
/// Clips longer than this (the music), in seconds, are streamed rather than decoded whole.
constexpr float kStreamedAboveSeconds = 10;
/// How often the worker tops the streams up while any plays: a third of what they hold ahead.
constexpr auto kTopUpInterval = std::chrono::milliseconds(250);

/// A clip's decoded samples, filled in by the worker.
struct ClipSlot
{
    enum class State
    {
        Queued,
        Ready,
        Failed
    };
    ClipSlot(std::filesystem::path clipFile, bool streamIt) : file(std::move(clipFile)), streamed(streamIt) {}

    const std::filesystem::path file;
    /// Whether the clip is to be streamed: only its file's bytes are kept, when it is a playable stream.
    const bool streamed;
    /// Guarded by the device's mutex until the slot is Ready or Failed; then never changed.
    State state = State::Queued;
    /// The samples of a clip decoded whole.
    Pcm pcm;
    /// The file's bytes of a clip streamed (then pcm is empty).
    std::shared_ptr<const std::string> bytes;
};

/// Holds SDL's lock of an audio device: its callback does not run meanwhile.
class DeviceLock
{
  public:
    explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) { SDL_LockAudioDevice(device_); }
    ~DeviceLock() { SDL_UnlockAudioDevice(device_); }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

  private:
    SDL_AudioDeviceID device_;
};

class MixerAudio final : public AudioDevice
{
  public:
    MixerAudio() = default;

    ~MixerAudio() override
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        SDL_WaitThread(worker_, nullptr);
        if (state_ != State::Open)
            return;
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    AudioClip load(const std::string& name) override
    {
        startReady();
        if (auto cached = clips_.find(name); cached != clips_.end())
            return cached->second;
        AudioClip known = recorder_->load(name);
        if (!known || state_ == State::Failed)
            return known;
        auto slot = std::make_shared<ClipSlot>(*findResource(name, ResourceKind::Sound),
                                               known->length > kStreamedAboveSeconds);
        {
            std::lock_guard lock(mutex_);
            queue_.push_back(slot);
        }
        wake_.notify_one();
        auto clip = std::make_shared<AudioClipData>(*known);
        clip->backend = slot;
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
        request({source, clip, volume, false, false, time_});
    }

    void play(int source, const AudioClip& clip, bool loop) override
    {
        if (!clip)
            return;
        recorder_->play(source, clip, loop);
        std::erase_if(pending_, [&](const Pending& p) { return p.source == source && p.current; });
        if (auto current = currentVoice_.find(source); current != currentVoice_.end())
        {
            halt(current->second);
            currentVoice_.erase(current);
        }
        request({source, clip, 1, loop, true, time_});
    }

    void stop(int source) override
    {
        recorder_->stop(source);
        haltAll(source);
        startReady();
    }

    bool isPlaying(int source) const override
    {
        const State state = state_;
        if (state == State::Failed)
            return recorder_->isPlaying(source);
        if (std::any_of(pending_.begin(), pending_.end(),
                        [&](const Pending& p) { return p.source == source; }))
            return true;
        if (state != State::Open)
            return false;
        DeviceLock lock(device_);
        return std::any_of(voices_.begin(), voices_.end(),
                           [&](const Voice& v) { return v.source == source && mixer_.playing(v.id); });
    }

    void setVolume(int source, float volume) override
    {
        recorder_->setVolume(source, volume);
        volumes_[source] = volume;
        if (state_ == State::Open)
        {
            DeviceLock lock(device_);
            for (const Voice& voice : voices_)
                if (voice.source == source)
                    mixer_.setVolume(voice.id, levelOf(voice.source, voice.volume));
        }
        startReady();
    }

    void releaseSource(int source) override
    {
        haltAll(source);
        recorder_->releaseSource(source);
        volumes_.erase(source);
        startReady();
    }

    void beginFrame(double time) override
    {
        if (++framesSeen_ == kWorkerFrame)
            startWorker();
        recorder_->beginFrame(time);
        time_ = time;
        forgetEnded();
        startReady();
    }

    void setPaused(bool paused) override
    {
        recorder_->setPaused(paused);
        if (state_ == State::Open)
        {
            DeviceLock lock(device_);
            mixer_.setPaused(paused);
        }
    }

    bool paused() const override { return recorder_->paused(); }

    const std::deque<AudioEvent>& events() const override { return recorder_->events(); }
    const std::optional<AudioEvent>& latestPlay() const override { return recorder_->latestPlay(); }

  private:
    enum class State
    {
        Opening,
        Open,
        Failed
    };
    /// A voice the mixer plays for a source.
    struct Voice
    {
        int source = 0;
        /// The one-shot's volume factor (1 for a current clip).
        float volume = 1;
        VoiceMixer::Voice id = 0;
    };
    /// A play waiting for the device to open or for its clip to be decoded.
    struct Pending
    {
        int source = 0;
        AudioClip clip;
        /// The one-shot's volume factor (1 for a current clip).
        float volume = 1;
        bool loop = false;
        /// The source's current clip (else a one-shot).
        bool current = false;
        /// Game time it was asked for, in seconds.
        double asked = 0;
    };

    static ClipSlot& slotOf(const AudioClip& clip) { return *static_cast<ClipSlot*>(clip->backend.get()); }

    /// Starts the worker (from the second frame: see the note at the top).
    void startWorker()
    {
        worker_ = SDL_CreateThread(
            [](void* device)
            {
                static_cast<MixerAudio*>(device)->run();
                return 0;
            },
            "audio", this);
        if (!worker_)
        {
            log::info("Audio: no audio device, running silently");
            state_ = State::Failed;
        }
    }

    void run()
    {
        state_ = open() ? State::Open : State::Failed;
        if (state_ == State::Failed)
            return;
        for (;;)
        {
            std::shared_ptr<ClipSlot> slot;
            std::vector<std::shared_ptr<MusicStream>> streams;
            {
                std::unique_lock lock(mutex_);
                auto due = [&] { return stopping_ || !queue_.empty() || streamsAdded_; };
                if (streams_.empty())
                    wake_.wait(lock, due);
                else
                    wake_.wait_for(lock, kTopUpInterval, due);
                if (stopping_)
                    return;
                for (const StreamVoice& playing : streams_)
                    streams.push_back(playing.stream);
                streamsAdded_ = false;
                if (!queue_.empty())
                {
                    slot = std::move(queue_.front());
                    queue_.pop_front();
                }
            }
            for (const auto& stream : streams)
                stream->fill();
            if (slot)
                decode(*slot);
        }
    }

    /// Reads and decodes the clip (worker thread): its samples, or its bytes when it is streamed; an error
    /// line when it cannot be read or decoded.
    void decode(ClipSlot& slot)
    {
        std::string problem;
        std::optional<Pcm> pcm;
        std::shared_ptr<const std::string> bytes;
        if (std::optional<std::string> read = readRegularFile(slot.file, kMaxSoundFileBytes, &problem))
        {
            if (slot.streamed && MusicStream::playable(*read))
                bytes = std::make_shared<const std::string>(std::move(*read));
            else
                pcm = decodeSound(*read, problem);
        }
        if (!pcm && !bytes)
            log::error("Audio: cannot decode the sound clip " + slot.file.string() + ": " + problem);
        std::lock_guard lock(mutex_);
        if (pcm)
            slot.pcm = std::move(*pcm);
        slot.bytes = std::move(bytes);
        slot.state = pcm || slot.bytes ? ClipSlot::State::Ready : ClipSlot::State::Failed;
    }

    /// Opens the audio subsystem and a device that plays the mixer (worker thread); false, with the info
    /// line, when none opens.
    bool open()
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        {
            SDL_AudioSpec wanted{};
            wanted.freq = kMixRate;
            wanted.format = AUDIO_F32SYS;
            wanted.channels = 2;
            wanted.samples = kCallbackFrames;
            wanted.callback = [](void* device, Uint8* stream, int bytes)
            {
                static_cast<MixerAudio*>(device)->mixer_.mix(
                    reinterpret_cast<float*>(stream), static_cast<size_t>(bytes) / (2 * sizeof(float)));
            };
            wanted.userdata = this;
            SDL_AudioSpec obtained;
            device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
            if (device_ != 0)
            {
                SDL_PauseAudioDevice(device_, 0);
                return true;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        log::info("Audio: no audio device, running silently");
        return false;
    }

    /// Starts a play now when its samples are there, else keeps it pending with its clip first in the queue.
    void request(Pending play)
    {
        if (state_ == State::Failed)
            return;
        {
            std::lock_guard lock(mutex_);
            auto queued = std::find_if(queue_.begin(), queue_.end(),
                                       [&](const auto& slot) { return slot.get() == &slotOf(play.clip); });
            if (queued != queue_.end())
            {
                std::shared_ptr<ClipSlot> slot = std::move(*queued);
                queue_.erase(queued);
                queue_.push_front(std::move(slot));
            }
        }
        pending_.push_back(std::move(play));
        startReady();
    }

    /// Starts the pending plays whose samples are there, in the order they were asked for, and drops the
    /// ones that will never play or waited too long.
    void startReady()
    {
        const State state = state_;
        if (state == State::Failed)
            pending_.clear();
        if (pending_.empty())
            return;
        std::vector<Pending> waiting;
        for (Pending& play : pending_)
        {
            if (!play.current && time_ > play.asked + kOneShotPatience)
                continue;
            ClipSlot::State decoded = ClipSlot::State::Queued;
            if (state == State::Open)
            {
                std::lock_guard lock(mutex_);
                decoded = slotOf(play.clip).state;
            }
            if (decoded == ClipSlot::State::Queued)
                waiting.push_back(std::move(play));
            else if (decoded == ClipSlot::State::Ready)
                start(play);
        }
        pending_ = std::move(waiting);
    }

    void start(const Pending& play)
    {
        const ClipSlot& slot = slotOf(play.clip);
        std::shared_ptr<MusicStream> stream;
        if (slot.bytes)
            stream = std::make_shared<MusicStream>(slot.bytes, slot.file.string(), play.loop);
        DeviceLock lock(device_);
        mixer_.setPaused(recorder_->paused());
        const float level = levelOf(play.source, play.volume);
        const VoiceMixer::Voice id =
            stream ? mixer_.start(stream->ring(), level) : mixer_.start(slot.pcm, level, play.loop);
        if (id == 0)
            return;
        if (stream)
            addStream(id, std::move(stream));
        voices_.push_back({play.source, play.volume, id});
        if (play.current)
            currentVoice_[play.source] = id;
    }

    /// The level a voice plays at: its volume factor × its source's volume.
    float levelOf(int source, float volume) const
    {
        auto found = volumes_.find(source);
        return std::clamp(volume * (found == volumes_.end() ? 1 : found->second), 0.0f, 1.0f);
    }

    void halt(VoiceMixer::Voice id)
    {
        if (state_ != State::Open)
            return;
        DeviceLock lock(device_);
        mixer_.stop(id);
        std::erase_if(voices_, [&](const Voice& v) { return v.id == id; });
    }

    /// Stops the source's voices and drops its pending plays.
    void haltAll(int source)
    {
        std::erase_if(pending_, [&](const Pending& p) { return p.source == source; });
        currentVoice_.erase(source);
        if (state_ != State::Open)
            return;
        DeviceLock lock(device_);
        for (const Voice& voice : voices_)
            if (voice.source == source)
                mixer_.stop(voice.id);
        std::erase_if(voices_, [&](const Voice& v) { return v.source == source; });
    }

    /// Hands a new stream to the worker, which fills it from now on.
    void addStream(VoiceMixer::Voice id, std::shared_ptr<MusicStream> stream)
    {
        {
            std::lock_guard lock(mutex_);
            streams_.push_back({id, std::move(stream)});
            streamsAdded_ = true;
        }
        streamsPlaying_ = true;
        wake_.notify_one();
    }

    /// Forgets the voices that have ended, and the streams of voices no longer sounding.
    void forgetEnded()
    {
        if (state_ != State::Open || (voices_.empty() && !streamsPlaying_))
            return;
        DeviceLock lock(device_);
        std::erase_if(voices_, [&](const Voice& v) { return !mixer_.playing(v.id); });
        std::lock_guard streamsLock(mutex_);
        std::erase_if(streams_, [&](const StreamVoice& s) { return !mixer_.sounding(s.voice); });
        streamsPlaying_ = !streams_.empty();
    }

    std::unique_ptr<AudioRecorder> recorder_ = std::make_unique<AudioRecorder>();
    std::map<std::string, AudioClip> clips_;
    std::map<int, float> volumes_;
    std::map<int, VoiceMixer::Voice> currentVoice_;
    std::vector<Voice> voices_;
    std::vector<Pending> pending_;
    double time_ = 0;

    /// Played in SDL's callback; guarded by the device lock once the device is open.
    VoiceMixer mixer_;
    /// Set by the worker before state_ becomes Open.
    SDL_AudioDeviceID device_ = 0;
    std::atomic<State> state_ = State::Opening;
    std::mutex mutex_;
    std::condition_variable wake_;
    /// Guarded by mutex_.
    std::deque<std::shared_ptr<ClipSlot>> queue_;
    /// Guarded by mutex_.
    bool stopping_ = false;
    /// A stream and the voice that reads it.
    struct StreamVoice
    {
        VoiceMixer::Voice voice = 0;
        std::shared_ptr<MusicStream> stream;
    };
    /// The streams of the voices that still sound; guarded by mutex_. Each outlives its voice in the mixer.
    std::vector<StreamVoice> streams_;
    /// Guarded by mutex_: a stream was added since the worker last looked.
    bool streamsAdded_ = false;
    /// Whether streams_ was not empty when the main thread last looked (main thread).
    bool streamsPlaying_ = false;
    /// An SDL thread rather than a std::thread: SDL frees its per-thread error text when its own threads end.
    SDL_Thread* worker_ = nullptr;
    int framesSeen_ = 0;
};

} // namespace

std::unique_ptr<AudioDevice> createMixerAudio()
{
    return std::make_unique<MixerAudio>();
}

} // namespace engine
