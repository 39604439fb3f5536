// A WAV file is read by SDL (every PCM and ADPCM layout it knows); an Ogg Vorbis file by libvorbisfile
// over the bytes in memory, packet by packet, to 16-bit samples. Either is then converted in place by
// SDL_ConvertAudio from its own format, rate and channel count to the mixer's (whole, to its last
// frame), unless it already has them; mono at the mixer's rate is spread to both sides as it is, rather
// than through SDL's float round trip, which loses a step at full scale. A
// Vorbis hole (a lost page) is skipped as players do; any other decoding error refuses the file, and so
// does a chained stream whose rate or channels change part way.
#include "engine/platform/sdl/SoundDecoder.h"

#include "engine/platform/sdl/VorbisMemory.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace engine
{

namespace
{

constexpr int kMixChannels = 2;

/// Samples in one format as decoded, before conversion.
struct Decoded
{
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 0;
    int rate = 0;
    /// The samples' bytes, held in 16-bit words so that 16-bit stereo moves into a Pcm without a copy.
    std::vector<std::int16_t> words;
    size_t bytes = 0;

    void append(const char* from, size_t count)
    {
        words.resize((bytes + count + 1) / 2);
        std::memcpy(reinterpret_cast<char*>(words.data()) + bytes, from, count);
        bytes += count;
    }
};

std::string longProblem()
{
    return "decodes to more than " + std::to_string(kLongestDecodedSeconds) + " s";
}

bool tooLong(size_t bytes, const Decoded& decoded)
{
    const size_t frameBytes = SDL_AUDIO_BITSIZE(decoded.format) / 8 * static_cast<size_t>(decoded.channels);
    return bytes / frameBytes >
           static_cast<size_t>(kLongestDecodedSeconds) * static_cast<size_t>(decoded.rate);
}

std::optional<Decoded> decodeVorbis(const std::string& bytes, std::string& problem)
{
    MemoryFile file{bytes};
    OggVorbis_File vorbis;
    if (openVorbis(file, vorbis) != 0)
    {
        problem = "not an intact Ogg Vorbis stream";
        return std::nullopt;
    }
    std::unique_ptr<OggVorbis_File, decltype(&ov_clear)> closer(&vorbis, ov_clear);
    const vorbis_info* info = ov_info(&vorbis, -1);
    Decoded decoded{AUDIO_S16SYS, info->channels, static_cast<int>(info->rate), {}, 0};
    if (const ogg_int64_t total = ov_pcm_total(&vorbis, -1);
        total > 0 && !tooLong(2 * static_cast<size_t>(total) * static_cast<size_t>(info->channels), decoded))
        decoded.words.reserve(static_cast<size_t>(total) * static_cast<size_t>(info->channels));
    char buffer[16384];
    for (;;)
    {
        int section = 0;
        const long read =
            ov_read(&vorbis, buffer, sizeof buffer, SDL_BYTEORDER == SDL_BIG_ENDIAN, 2, 1, &section);
        if (read == 0)
            return decoded;
        if (read == OV_HOLE)
            continue;
        const vorbis_info* now = ov_info(&vorbis, section);
        if (read < 0 || !now || now->channels != decoded.channels || now->rate != decoded.rate)
        {
            problem = read < 0 ? "damaged Vorbis data" : "its rate or channels change part way";
            return std::nullopt;
        }
        decoded.append(buffer, static_cast<size_t>(read));
        if (tooLong(decoded.bytes, decoded))
        {
            problem = longProblem();
            return std::nullopt;
        }
    }
}

std::optional<Decoded> decodeWav(const std::string& bytes, std::string& problem)
{
    SDL_AudioSpec spec;
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1, &spec, &samples,
                        &length))
    {
        problem = SDL_GetError();
        return std::nullopt;
    }
    Decoded decoded{spec.format, spec.channels, spec.freq, {}, 0};
    decoded.append(reinterpret_cast<const char*>(samples), length);
    SDL_FreeWAV(samples);
    return decoded;
}

/// The decoded samples at kMixRate stereo 16-bit.
std::optional<Pcm> convert(Decoded decoded, std::string& problem)
{
    if (decoded.channels <= 0 || decoded.rate <= 0 || tooLong(decoded.bytes, decoded))
    {
        problem = decoded.channels <= 0 || decoded.rate <= 0 ? "no channels or no rate" : longProblem();
        return std::nullopt;
    }
    Pcm pcm;
    if (decoded.format == AUDIO_S16SYS && decoded.channels == kMixChannels && decoded.rate == kMixRate)
    {
        pcm.samples = std::move(decoded.words);
        pcm.samples.resize(decoded.bytes / sizeof(std::int16_t) / kMixChannels * kMixChannels);
        return pcm;
    }
    if (decoded.format == AUDIO_S16SYS && decoded.channels == 1 && decoded.rate == kMixRate)
    {
        const size_t frames = decoded.bytes / sizeof(std::int16_t);
        pcm.samples.resize(2 * frames);
        for (size_t i = 0; i < frames; ++i)
            pcm.samples[2 * i] = pcm.samples[2 * i + 1] = decoded.words[i];
        return pcm;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, decoded.format, static_cast<Uint8>(decoded.channels), decoded.rate,
                          AUDIO_S16SYS, kMixChannels, kMixRate) < 0)
    {
        problem = std::string("cannot convert it: ") + SDL_GetError();
        return std::nullopt;
    }
    cvt.len = static_cast<int>(decoded.bytes);
    decoded.words.resize((decoded.bytes * static_cast<size_t>(cvt.len_mult) + 1) / 2);
    cvt.buf = reinterpret_cast<Uint8*>(decoded.words.data());
    if (SDL_ConvertAudio(&cvt) != 0)
    {
        problem = std::string("cannot convert it: ") + SDL_GetError();
        return std::nullopt;
    }
    decoded.words.resize(static_cast<size_t>(cvt.len_cvt) / sizeof(std::int16_t) / kMixChannels *
                         kMixChannels);
    pcm.samples = std::move(decoded.words);
    return pcm;
}

} // namespace

std::optional<Pcm> decodeSound(const std::string& bytes, std::string& problem)
{
    std::optional<Decoded> decoded;
    if (bytes.compare(0, 4, "OggS") == 0)
        decoded = decodeVorbis(bytes, problem);
    else if (bytes.compare(0, 4, "RIFF") == 0)
        decoded = decodeWav(bytes, problem);
    else
        problem = "not a WAV or Ogg file";
    return decoded ? convert(std::move(*decoded), problem) : std::nullopt;
}

} // namespace engine
