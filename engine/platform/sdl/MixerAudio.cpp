// The SDL_mixer device. Opening the audio device (SDL probes its drivers, slow on a machine without a
// sound card) and decoding clips run on a worker thread the device owns, so neither delays the first
// frame. The worker starts with the second frame: loading the library and probing the drivers hold
// process-wide locks that slowed the first frame's components by several milliseconds. The worker loads the
// mixer library (engine/platform/sdl/MixerLibrary.h: it is opened at run time, not linked), opens the audio
// subsystem and the mixer, publishes the outcome in an atomic state (opening, open, failed), then decodes the
// clips load() queued, in order; a clip somebody asked to play moves to the front of the queue. Each clip's
// backend is a slot that receives its chunk; the queue and the hand-over are guarded by a mutex. The main
// thread calls no mixer function before the open finished.
//
// Clip names and lengths (from the files' headers) come at once from an AudioRecorder, which also keeps
// the event record: every play and stop is recorded when it is asked for. A play asked before the device
// is open or before its clip is decoded waits as a pending play, and starts on the main thread as soon as
// its chunk is there (checked in beginFrame, once per frame, and in every call that loads, plays, stops or
// changes a source). A pending one-shot that could not start within kOneShotPatience of game time is
// dropped; a pending current clip waits as long as it takes. A pending play counts as playing; stop and
// releaseSource drop the source's pending plays, play replaces its pending current clip, and the source's
// volume is read when a play starts. A clip that fails to decode never plays. When no device opens,
// pending plays are dropped and the recorder is all there is. Only the destructor waits for the
// worker: it joins it, then halts the channels, frees the chunks, closes the mixer and quits the audio
// subsystem.
//
// Every sound plays on a mixer channel of its own: a source's current clip on one, each one-shot on
// another free one. Each channel remembers the source that started it last, so stopping a source halts
// exactly its channels, and a channel that ended and was taken by another source is left alone.
#include "engine/platform/sdl/MixerAudio.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/platform/sdl/MixerLibrary.h"
#include "engine/services/AudioRecorder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace engine
{

namespace
{

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kChunkSamples = 1024;
constexpr int kMixerChannels = 32;
/// Game seconds a one-shot may wait for its clip; a click heard later than that only confuses.
constexpr double kOneShotPatience = 0.5;
/// The frame (counted in beginFrame calls) whose start starts the worker.
constexpr int kWorkerFrame = 2;

/// The mixer library; only called once the worker's open found it.
const sdl::MixerLibrary& mixer()
{
    return *sdl::mixerLibrary();
}

/// A clip's decoded samples, filled in by the worker.
struct ChunkSlot
{
    enum class State
    {
        Queued,
        Ready,
        Failed
    };
    explicit ChunkSlot(std::filesystem::path clipFile) : file(std::move(clipFile)) {}
    ChunkSlot(const ChunkSlot&) = delete;
    ChunkSlot& operator=(const ChunkSlot&) = delete;
    ~ChunkSlot()
    {
        if (chunk)
            mixer().FreeChunk(chunk);
    }

    const std::filesystem::path file;
    /// Guarded by the device's mutex until the slot is Ready or Failed.
    State state = State::Queued;
    Mix_Chunk* chunk = nullptr;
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
        mixer().HaltChannel(-1);
        pending_.clear();
        queue_.clear();
        clips_.clear();
        recorder_.reset();
        mixer().CloseAudio();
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
        auto slot = std::make_shared<ChunkSlot>(*findResource(name, ResourceKind::Sound));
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
        if (auto current = currentChannel_.find(source); current != currentChannel_.end())
        {
            if (channels_[current->second].source == source)
                halt(current->second);
            currentChannel_.erase(current);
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
        for (int channel = 0; channel < kMixerChannels; ++channel)
            if (channels_[channel].source == source && mixer().Playing(channel))
                return true;
        return false;
    }

    void setVolume(int source, float volume) override
    {
        recorder_->setVolume(source, volume);
        volumes_[source] = volume;
        if (state_ == State::Open)
            for (int channel = 0; channel < kMixerChannels; ++channel)
                if (channels_[channel].source == source)
                    applyVolume(channel);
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
        startReady();
    }

    void setPaused(bool paused) override
    {
        recorder_->setPaused(paused);
        if (state_ == State::Open)
            paused ? mixer().Pause(-1) : mixer().Resume(-1);
    }

    bool paused() const override { return recorder_->paused(); }

    const std::deque<AudioEvent>& events() const override { return recorder_->events(); }

  private:
    enum class State
    {
        Opening,
        Open,
        Failed
    };
    struct Channel
    {
        int source = 0;
        /// The one-shot's volume factor (1 for a current clip).
        float volume = 1;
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

    static ChunkSlot& slotOf(const AudioClip& clip) { return *static_cast<ChunkSlot*>(clip->backend.get()); }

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
            std::shared_ptr<ChunkSlot> slot;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                if (stopping_)
                    return;
                slot = std::move(queue_.front());
                queue_.pop_front();
            }
            Mix_Chunk* chunk = mixer().LoadWAV_RW(SDL_RWFromFile(slot->file.string().c_str(), "rb"), 1);
            if (!chunk)
                log::error("Audio: cannot decode the sound clip " + slot->file.string() + ": " +
                           SDL_GetError());
            std::lock_guard lock(mutex_);
            slot->chunk = chunk;
            slot->state = chunk ? ChunkSlot::State::Ready : ChunkSlot::State::Failed;
        }
    }

    /// Opens the audio subsystem and the mixer (worker thread); false, with the info line, when none opens.
    static bool open()
    {
        if (sdl::mixerLibrary() && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
        {
            if (mixer().OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kOutputChannels, kChunkSamples) == 0)
            {
                mixer().AllocateChannels(kMixerChannels);
                return true;
            }
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        log::info("Audio: no audio device, running silently");
        return false;
    }

    /// Starts a play now when its chunk is there, else keeps it pending with its clip first in the queue.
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
                std::shared_ptr<ChunkSlot> slot = std::move(*queued);
                queue_.erase(queued);
                queue_.push_front(std::move(slot));
            }
        }
        pending_.push_back(std::move(play));
        startReady();
    }

    /// Starts the pending plays whose chunks are there, in the order they were asked for, and drops the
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
            ChunkSlot::State decoded = ChunkSlot::State::Queued;
            if (state == State::Open)
            {
                std::lock_guard lock(mutex_);
                decoded = slotOf(play.clip).state;
            }
            if (decoded == ChunkSlot::State::Queued)
                waiting.push_back(std::move(play));
            else if (decoded == ChunkSlot::State::Ready)
                start(play);
        }
        pending_ = std::move(waiting);
    }

    void start(const Pending& play)
    {
        const int channel = mixer().GroupAvailable(-1);
        if (channel < 0)
            return;
        channels_[channel] = {play.source, play.volume};
        applyVolume(channel);
        if (mixer().PlayChannelTimed(channel, slotOf(play.clip).chunk, play.loop ? -1 : 0, -1) < 0)
        {
            channels_[channel] = {};
            return;
        }
        if (recorder_->paused())
            mixer().Pause(channel);
        if (play.current)
            currentChannel_[play.source] = channel;
    }

    void applyVolume(int channel)
    {
        auto found = volumes_.find(channels_[channel].source);
        const float sourceVolume = found == volumes_.end() ? 1 : found->second;
        const float volume = std::clamp(channels_[channel].volume * sourceVolume, 0.0f, 1.0f);
        mixer().Volume(channel, static_cast<int>(volume * MIX_MAX_VOLUME + 0.5f));
    }

    void halt(int channel)
    {
        mixer().HaltChannel(channel);
        channels_[channel] = {};
    }

    /// Halts the source's channels and drops its pending plays.
    void haltAll(int source)
    {
        std::erase_if(pending_, [&](const Pending& p) { return p.source == source; });
        if (state_ != State::Open)
            return;
        for (int channel = 0; channel < kMixerChannels; ++channel)
            if (channels_[channel].source == source)
                halt(channel);
        currentChannel_.erase(source);
    }

    std::unique_ptr<AudioRecorder> recorder_ = std::make_unique<AudioRecorder>();
    std::map<std::string, AudioClip> clips_;
    std::map<int, float> volumes_;
    std::map<int, int> currentChannel_;
    Channel channels_[kMixerChannels];
    std::vector<Pending> pending_;
    double time_ = 0;

    std::atomic<State> state_ = State::Opening;
    std::mutex mutex_;
    std::condition_variable wake_;
    /// Guarded by mutex_.
    std::deque<std::shared_ptr<ChunkSlot>> queue_;
    /// Guarded by mutex_.
    bool stopping_ = false;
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
