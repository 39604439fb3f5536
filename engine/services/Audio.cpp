// Clip lengths straight from the file, for runs without an audio device. A WAV file's length follows
// from its format and data chunks. An Ogg file is a chain of pages; the first page of the sound's
// logical stream carries the codec's identification header (the sample rate), and the granule position
// of the stream's last complete page is the number of samples to the end.
#include "engine/services/Audio.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string_view>

namespace engine
{

namespace
{

using Bytes = std::vector<std::uint8_t>;

std::uint64_t littleEndian(const Bytes& bytes, size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | bytes[at + static_cast<size_t>(i)];
    return value;
}

bool startsWith(const Bytes& bytes, size_t at, std::string_view text)
{
    return at + text.size() <= bytes.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

std::optional<float> wavLength(const Bytes& bytes)
{
    constexpr int kPcm = 1, kFloat = 3, kExtensible = 0xFFFE;
    std::uint64_t format = 0, sampleRate = 0, byteRate = 0, blockAlign = 0;
    std::optional<std::uint64_t> factSamples;
    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const size_t body = at + 8;
        const std::uint64_t size = littleEndian(bytes, at + 4, 4);
        if (startsWith(bytes, at, "fmt ") && size >= 16 && body + 16 <= bytes.size())
        {
            format = littleEndian(bytes, body, 2);
            sampleRate = littleEndian(bytes, body + 4, 4);
            byteRate = littleEndian(bytes, body + 8, 4);
            blockAlign = littleEndian(bytes, body + 12, 2);
            haveFormat = true;
        }
        else if (startsWith(bytes, at, "fact") && size >= 4 && body + 4 <= bytes.size())
            factSamples = littleEndian(bytes, body, 4);
        else if (startsWith(bytes, at, "data"))
        {
            if (!haveFormat || sampleRate == 0)
                return std::nullopt;
            const std::uint64_t dataSize = std::min<std::uint64_t>(size, bytes.size() - body);
            const bool plain = format == kPcm || format == kFloat || format == kExtensible;
            if (plain && blockAlign > 0)
                return static_cast<float>(static_cast<double>(dataSize / blockAlign) / sampleRate);
            if (factSamples)
                return static_cast<float>(static_cast<double>(*factSamples) / sampleRate);
            if (byteRate > 0)
                return static_cast<float>(static_cast<double>(dataSize) / byteRate);
            return std::nullopt;
        }
        at = body + size + (size & 1);
    }
    return std::nullopt;
}

std::optional<float> oggLength(const Bytes& bytes)
{
    constexpr size_t kPageHeader = 27;
    constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
    std::optional<std::uint64_t> serial;
    std::uint64_t sampleRate = 0, skippedSamples = 0, lastGranule = kNoGranule;
    for (size_t at = 0; at + kPageHeader <= bytes.size();)
    {
        if (!startsWith(bytes, at, "OggS"))
        {
            ++at;
            continue;
        }
        const size_t segments = bytes[at + 26];
        const size_t table = at + kPageHeader;
        if (table + segments > bytes.size())
            break;
        size_t bodySize = 0;
        for (size_t i = 0; i < segments; ++i)
            bodySize += bytes[table + i];
        const size_t body = table + segments;
        if (body + bodySize > bytes.size())
            break;
        const std::uint64_t pageSerial = littleEndian(bytes, at + 14, 4);
        const std::uint64_t granule = littleEndian(bytes, at + 6, 8);
        const bool firstPage = bytes[at + 5] & 2;
        if (!serial && firstPage)
        {
            if (startsWith(bytes, body, "\x01vorbis") && bodySize >= 16)
            {
                serial = pageSerial;
                sampleRate = littleEndian(bytes, body + 12, 4);
            }
            else if (startsWith(bytes, body, "OpusHead") && bodySize >= 12)
            {
                serial = pageSerial;
                sampleRate = 48000;
                skippedSamples = littleEndian(bytes, body + 10, 2);
            }
        }
        if (serial && pageSerial == *serial && granule != kNoGranule)
            lastGranule = granule;
        at = body + bodySize;
    }
    if (!serial || sampleRate == 0 || lastGranule == kNoGranule)
        return std::nullopt;
    const std::uint64_t samples = lastGranule > skippedSamples ? lastGranule - skippedSamples : 0;
    return static_cast<float>(static_cast<double>(samples) / sampleRate);
}

} // namespace

std::optional<float> soundFileLength(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return std::nullopt;
    Bytes bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return std::nullopt;
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE"))
        return wavLength(bytes);
    if (startsWith(bytes, 0, "OggS"))
        return oggLength(bytes);
    return std::nullopt;
}

} // namespace engine
