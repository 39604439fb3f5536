// The worker tops the ring up with ov_read straight into its free room. Decoding runs there rather than
// in SDL's callback because libvorbis allocates as it decodes and the callback runs under the device
// lock the main thread takes; the ring lets the callback read without waiting. A loop reopens the
// stream from its first byte, so every pass decodes to exactly the samples of the first, and the mixer
// goes on from the last frame of one pass to the first of the next with no gap. A lost page (a hole) is
// skipped, as the whole-file decoder does; any other error, or a link of another rate or channel count,
// ends the stream after its last good frame, with one error line.
#include "engine/platform/sdl/MusicStream.h"

#include "engine/core/Log.h"
#include "engine/platform/sdl/VoiceMixer.h"

#include <SDL.h>

#include <algorithm>

namespace engine
{

namespace
{

/// Bytes asked of one ov_read: a few Vorbis blocks.
constexpr size_t kReadBytes = 16384;

bool mixable(const vorbis_info* info)
{
    return info && (info->channels == 1 || info->channels == 2) && info->rate == kMixRate;
}

/// Spreads `frames` mono samples at the start of `samples` to both sides, in place.
void spreadMono(std::int16_t* samples, size_t frames)
{
    for (size_t i = frames; i-- > 0;)
        samples[2 * i] = samples[2 * i + 1] = samples[i];
}

} // namespace

MusicStream::MusicStream(std::shared_ptr<const std::string> bytes, std::string file, bool loop)
    : bytes_(std::move(bytes)), file_(std::move(file)), loop_(loop), source_{*bytes_}
{
}

MusicStream::~MusicStream()
{
    if (open_)
        ov_clear(&vorbis_);
}

bool MusicStream::playable(const std::string& bytes)
{
    MemoryFile file{bytes};
    OggVorbis_File vorbis;
    if (openVorbis(file, vorbis) != 0)
        return false;
    const bool playable = ov_streams(&vorbis) == 1 && mixable(ov_info(&vorbis, -1));
    ov_clear(&vorbis);
    return playable;
}

void MusicStream::fill()
{
    for (SampleRing::Span<std::int16_t> room = ring_.writable(); !ended_ && room.frames > 0;
         room = ring_.writable())
    {
        if (!open_ && !open())
            return;
        const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(std::int16_t);
        int section = 0;
        const long read = ov_read(&vorbis_, reinterpret_cast<char*>(room.samples),
                                  static_cast<int>(std::min(room.frames * frameBytes, kReadBytes)),
                                  SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (read == OV_HOLE)
            continue;
        const vorbis_info* now = read > 0 ? ov_info(&vorbis_, section) : nullptr;
        if (read < 0 || (now && (!mixable(now) || now->channels != channels_)))
            return fail(read < 0 ? "damaged Vorbis data" : "its rate or channels change part way");
        if (read > 0)
        {
            const size_t frames = static_cast<size_t>(read) / frameBytes;
            if (channels_ == 1)
                spreadMono(room.samples, frames);
            ring_.commit(frames);
            framesThisPass_ += frames;
            continue;
        }
        ov_clear(&vorbis_);
        open_ = false;
        if (!loop_ || framesThisPass_ == 0)
        {
            ended_ = true;
            ring_.close();
        }
    }
}

bool MusicStream::open()
{
    if (openVorbis(source_, vorbis_) != 0)
    {
        fail("not an intact Ogg Vorbis stream");
        return false;
    }
    open_ = true;
    framesThisPass_ = 0;
    channels_ = ov_info(&vorbis_, -1)->channels;
    return true;
}

void MusicStream::fail(const std::string& problem)
{
    log::error("Audio: the music " + file_ + " stops part way: " + problem);
    ended_ = true;
    ring_.close();
}

} // namespace engine
