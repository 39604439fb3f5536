// Internal to the SDL audio device: a piece of music decoded a little ahead of the mixer instead of
// whole, from its file's bytes in memory.
#pragma once

#include "engine/platform/sdl/SampleRing.h"
#include "engine/platform/sdl/VorbisMemory.h"

#include <memory>
#include <string>

namespace engine
{

/// Frames a stream decodes ahead of the mixer (0.74 s at kMixRate, 128 KB).
constexpr size_t kStreamAheadFrames = 32768;

/// An Ogg Vorbis file at kMixRate, mono or stereo, decoded into a SampleRing the mixer plays
/// (VoiceMixer::start). fill() runs on one thread (the audio worker), the ring's reader on another.
class MusicStream
{
  public:
    /// Streams `bytes` (shared with the clip, kept for as long as the stream); from the end it starts
    /// again when `loop` is set, else the ring closes. `file` names it in log lines.
    MusicStream(std::shared_ptr<const std::string> bytes, std::string file, bool loop);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    /// Whether `bytes` are a Vorbis stream this plays as it is: kMixRate, mono or stereo, one link.
    static bool playable(const std::string& bytes);

    /// The frames decoded ahead, which the mixer reads.
    SampleRing& ring() { return ring_; }
    /// Decodes until the ring is full (the writer's thread). Damaged data logs one error line and closes
    /// the ring after the last good frame: the music goes quiet.
    void fill();

  private:
    bool open();
    void fail(const std::string& problem);

    std::shared_ptr<const std::string> bytes_;
    std::string file_;
    bool loop_;
    SampleRing ring_{kStreamAheadFrames};
    MemoryFile source_;
    OggVorbis_File vorbis_{};
    bool open_ = false;
    /// The channels of the first link, 1 or 2 (a mono piece plays on both sides).
    int channels_ = 2;
    bool ended_ = false;
    /// Frames decoded since the piece last started, so that a piece with none does not loop forever.
    size_t framesThisPass_ = 0;
};

} // namespace engine
