// Internal to the SDL audio device: the sum of the voices that play, as plain arithmetic with no device
// behind it, so that it can be fed samples and checked frame by frame.
#pragma once

#include "engine/platform/sdl/SampleRing.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

/// The rate every voice is mixed at, in frames per second; SDL converts to the device's own.
constexpr int kMixRate = 44100;
/// Voices that can sound at once; a start beyond them is dropped.
constexpr int kMixVoices = 32;
/// Frames a change of level takes (5 ms at kMixRate): a level that jumps clicks.
constexpr int kRampFrames = 220;

/// Decoded samples: 16-bit, interleaved stereo (left, right) at kMixRate.
struct Pcm
{
    std::vector<std::int16_t> samples;
    /// Length in frames (a frame is a left and a right sample).
    size_t frames() const { return samples.size() / 2; }
};

/// Mixes up to kMixVoices voices into interleaved stereo float frames. Not thread-safe: the audio device
/// calls it under SDL's device lock. mix() never allocates.
class VoiceMixer
{
  public:
    /// A voice's id; 0 is none.
    using Voice = std::uint32_t;

    /// Starts `pcm` from its first frame at `volume` (0..1); from its end it starts again when `loop` is
    /// set, else the voice ends. The samples are borrowed: they must outlive the mixer. 0 when every
    /// voice is taken.
    Voice start(const Pcm& pcm, float volume, bool loop);
    /// Starts a voice that plays the frames `ring` is given, at `volume` (0..1), reading them as it goes;
    /// while the ring runs dry it is silent, and once the ring is closed and read to its end the voice
    /// ends. The ring is borrowed: it must outlive the voice (see sounding()). 0 when every voice is taken.
    Voice start(SampleRing& ring, float volume);
    /// Fades the voice out over kRampFrames and ends it; it no longer counts as playing.
    void stop(Voice voice);
    /// Moves the voice's level to `volume` (0..1) over kRampFrames.
    void setVolume(Voice voice, float volume);
    /// Whether the voice still plays (not ended, not stopped).
    bool playing(Voice voice) const;
    /// Whether the voice still reads its samples: playing, or stopped and not yet faded out.
    bool sounding(Voice voice) const { return find(voice) != nullptr; }
    /// Fades everything out over kRampFrames and then holds every voice where it is, or fades back in
    /// from there.
    void setPaused(bool paused);

    /// Writes `frames` interleaved stereo frames to `out` (2 × frames floats): the voices' sum, each at
    /// its level, clamped to -1..1.
    void mix(float* out, size_t frames);

  private:
    struct Slot
    {
        Voice id = 0;
        const std::int16_t* samples = nullptr;
        SampleRing* ring = nullptr;
        size_t frames = 0;
        size_t at = 0;
        bool loop = false;
        bool stopping = false;
        float gain = 0;
        float target = 0;
    };

    Slot* find(Voice voice);
    const Slot* find(Voice voice) const;
    Voice claim(const Slot& voice);
    static size_t ramp(Slot& slot, float* out, const std::int16_t* samples, size_t frames);
    static void add(Slot& slot, float* out, size_t frames);
    static void addRing(Slot& slot, float* out, size_t frames);
    void finish(float* out, size_t frames);

    std::array<Slot, kMixVoices> slots_{};
    Voice lastId_ = 0;
    float master_ = 1;
    float masterTarget_ = 1;
};

} // namespace engine
