// Clip lengths straight from the file, for runs without an audio device and for every wait on a clip. A
// WAV file's length follows from its format and data chunks. An Ogg file is a chain of pages; the first
// page of the sound's logical stream carries the codec's identification header (the sample rate), and
// the granule position of the stream's last intact page is the number of samples to the end.
//
// A length is a promise the game waits on, so a damaged or lying file must not make one up: Ogg pages
// count only when their checksum holds (a flipped bit drops the page, and reading resumes at the next
// one), sample rates must be ones a sound could have, granule positions never go back, and no length may
// exceed what the file's bytes could encode (kMostSamplesPerOggByte, kMostSamplesPerWavByte).
//
// A long Ogg file is read at its two ends only (the header page and the last pages); a WAV file, a short
// file and a file whose ends do not tell are read whole.
#include "engine/services/SoundFile.h"

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace engine
{

namespace
{

using Bytes = std::string;

/// Sample rates a sound file may declare, in Hz.
constexpr std::uint64_t kLowestRate = 1000, kHighestRate = 768000;
/// A Vorbis packet adds at most 4096 samples and an Opus packet 5760; each needs a byte of its page's
/// segment table at least.
constexpr std::uint64_t kMostSamplesPerOggByte = 5760;
/// The densest WAV codecs store about five samples a byte (GSM); eight leaves room.
constexpr std::uint64_t kMostSamplesPerWavByte = 8;
/// How much of a long file's start is read for its identification header (a Vorbis or Opus first page is
/// under 300 bytes; a chained or multiplexed file's first pages are small too), and of its end for the
/// last page (an encoder's pages are 4 to 8 KiB); when the ends do not tell, the whole file is read.
constexpr size_t kHeadBytes = 4096, kTailBytes = 16384;

struct Reading
{
    std::optional<float> seconds;
    std::string problem;
};

Reading refused(std::string problem)
{
    return {std::nullopt, std::move(problem)};
}

std::uint64_t littleEndian(const Bytes& bytes, size_t at, int size)
{
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

bool startsWith(const Bytes& bytes, size_t at, std::string_view text)
{
    return at + text.size() <= bytes.size() && std::memcmp(bytes.data() + at, text.data(), text.size()) == 0;
}

bool plausibleRate(std::uint64_t rate)
{
    return rate >= kLowestRate && rate <= kHighestRate;
}

std::string rateProblem(std::uint64_t rate)
{
    return "sample rate " + std::to_string(rate) + " Hz is out of range";
}

/// `samples` at `rate` as a reading, refused when more than `most` samples were claimed.
Reading lengthOf(std::uint64_t samples, std::uint64_t rate, std::uint64_t most)
{
    if (samples > most)
        return refused("claims " + std::to_string(samples / rate) + " s, more than its size can hold");
    return {static_cast<float>(static_cast<double>(samples) / static_cast<double>(rate)), {}};
}

Reading wavLength(const Bytes& bytes)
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
            if (!haveFormat)
                return refused("no format chunk before the data");
            if (!plausibleRate(sampleRate))
                return refused(rateProblem(sampleRate));
            const std::uint64_t dataSize = std::min<std::uint64_t>(size, bytes.size() - body);
            const std::uint64_t most = dataSize * kMostSamplesPerWavByte;
            const bool plain = format == kPcm || format == kFloat || format == kExtensible;
            if (plain && blockAlign > 0)
                return lengthOf(dataSize / blockAlign, sampleRate, most);
            if (factSamples)
                return lengthOf(*factSamples, sampleRate, most);
            if (byteRate > 0)
                return lengthOf(dataSize * sampleRate / byteRate, sampleRate, most);
            return refused("no way to tell the length of its data");
        }
        at = body + size + (size & 1);
    }
    return refused("no data chunk");
}

using CrcTables = std::array<std::array<std::uint32_t, 256>, 8>;

/// Tables for the Ogg checksum eight bytes at a time: [0] is the byte-wise table, [k] the effect of a
/// byte followed by k zero bytes.
const CrcTables& crcTables()
{
    static const CrcTables tables = []
    {
        CrcTables t{};
        for (std::uint32_t i = 0; i < 256; ++i)
        {
            std::uint32_t r = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                r = r & 0x80000000u ? r << 1 ^ 0x04C11DB7u : r << 1;
            t[0][i] = r;
        }
        for (size_t k = 1; k < t.size(); ++k)
            for (size_t i = 0; i < 256; ++i)
                t[k][i] = t[k - 1][i] << 8 ^ t[0][t[k - 1][i] >> 24];
        return t;
    }();
    return tables;
}

std::uint32_t crcByte(std::uint32_t crc, std::uint8_t byte)
{
    return crc << 8 ^ crcTables()[0][(crc >> 24 ^ byte) & 0xFF];
}

std::uint32_t crcBytes(std::uint32_t crc, const std::uint8_t* bytes, size_t size)
{
    const CrcTables& t = crcTables();
    for (; size >= 8; bytes += 8, size -= 8)
    {
        crc ^= std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
               bytes[3];
        crc = t[7][crc >> 24] ^ t[6][crc >> 16 & 0xFF] ^ t[5][crc >> 8 & 0xFF] ^ t[4][crc & 0xFF] ^
              t[3][bytes[4]] ^ t[2][bytes[5]] ^ t[1][bytes[6]] ^ t[0][bytes[7]];
    }
    for (; size > 0; ++bytes, --size)
        crc = crcByte(crc, *bytes);
    return crc;
}

/// The Ogg page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected, over the page with its
/// checksum field read as zero.
std::uint32_t oggChecksum(const Bytes& bytes, size_t at, size_t size)
{
    constexpr size_t kChecksumField = 22, kFieldSize = 4;
    const auto* page = reinterpret_cast<const std::uint8_t*>(bytes.data() + at);
    std::uint32_t crc = crcBytes(0, page, kChecksumField);
    for (size_t i = 0; i < kFieldSize; ++i)
        crc = crcByte(crc, 0);
    return crcBytes(crc, page + kChecksumField + kFieldSize, size - kChecksumField - kFieldSize);
}

/// One Ogg page whose checksum holds.
struct OggPage
{
    size_t body = 0, bodySize = 0, end = 0;
    std::uint64_t serial = 0, granule = 0;
    bool first = false;
};

std::optional<OggPage> oggPageAt(const Bytes& bytes, size_t at)
{
    constexpr size_t kPageHeader = 27;
    if (at + kPageHeader > bytes.size() || !startsWith(bytes, at, "OggS"))
        return std::nullopt;
    const size_t segments = static_cast<std::uint8_t>(bytes[at + 26]);
    const size_t table = at + kPageHeader;
    if (table + segments > bytes.size())
        return std::nullopt;
    OggPage page;
    for (size_t i = 0; i < segments; ++i)
        page.bodySize += static_cast<std::uint8_t>(bytes[table + i]);
    page.body = table + segments;
    page.end = page.body + page.bodySize;
    if (page.end > bytes.size() || oggChecksum(bytes, at, page.end - at) != littleEndian(bytes, at + 22, 4))
        return std::nullopt;
    page.serial = littleEndian(bytes, at + 14, 4);
    page.granule = littleEndian(bytes, at + 6, 8);
    page.first = static_cast<std::uint8_t>(bytes[at + 5]) & 2;
    return page;
}

/// What a pass over Ogg pages found of the sound's stream.
struct OggScan
{
    static constexpr std::uint64_t kNoGranule = ~std::uint64_t{0};
    std::optional<std::uint64_t> serial;
    std::uint64_t sampleRate = 0, skippedSamples = 0, lastGranule = kNoGranule;
    std::optional<size_t> damaged;
};

/// Takes the sound's identification header from `page` when it is the first page of a Vorbis or Opus
/// stream and none was found yet.
void takeHeader(const Bytes& bytes, const OggPage& page, OggScan& scan)
{
    if (scan.serial || !page.first)
        return;
    if (startsWith(bytes, page.body, "\x01vorbis") && page.bodySize >= 16)
    {
        scan.serial = page.serial;
        scan.sampleRate = littleEndian(bytes, page.body + 12, 4);
    }
    else if (startsWith(bytes, page.body, "OpusHead") && page.bodySize >= 12)
    {
        scan.serial = page.serial;
        scan.sampleRate = 48000;
        scan.skippedSamples = littleEndian(bytes, page.body + 10, 2);
    }
}

/// Walks the intact pages of `bytes`, which start at byte `offset` of the file, skipping damage; stops at
/// the identification header when `headerOnly`.
void scanOgg(const Bytes& bytes, size_t offset, bool headerOnly, OggScan& scan)
{
    for (size_t at = 0; at < bytes.size();)
    {
        std::optional<OggPage> page = oggPageAt(bytes, at);
        if (!page)
        {
            if (!scan.damaged && startsWith(bytes, at, "OggS"))
                scan.damaged = offset + at;
            ++at;
            continue;
        }
        takeHeader(bytes, *page, scan);
        if (headerOnly && scan.serial)
            return;
        const bool counts =
            scan.serial && page->serial == *scan.serial && page->granule != OggScan::kNoGranule;
        if (counts && (scan.lastGranule == OggScan::kNoGranule || page->granule >= scan.lastGranule))
            scan.lastGranule = page->granule;
        at = page->end;
    }
}

Reading oggReading(const OggScan& scan, std::uintmax_t fileSize)
{
    if (!scan.serial)
        return refused("no intact Vorbis or Opus header");
    if (!plausibleRate(scan.sampleRate))
        return refused(rateProblem(scan.sampleRate));
    if (scan.lastGranule == OggScan::kNoGranule)
        return refused("no intact page with a length");
    const std::uint64_t samples =
        scan.lastGranule > scan.skippedSamples ? scan.lastGranule - scan.skippedSamples : 0;
    Reading reading = lengthOf(samples, scan.sampleRate, fileSize * kMostSamplesPerOggByte);
    if (reading.seconds && scan.damaged)
        reading.problem = "the damaged page at byte " + std::to_string(*scan.damaged) + " was skipped";
    return reading;
}

Reading oggLength(const Bytes& bytes)
{
    OggScan scan;
    scanOgg(bytes, 0, false, scan);
    return oggReading(scan, bytes.size());
}

/// The length from a long Ogg file's two ends: the identification header near its start, the last
/// intact page of the stream near its end. Nothing when the ends do not tell (then the whole file is
/// read); damage between the ends goes unnoticed, as it does not change the length.
std::optional<Reading> oggLengthFromEnds(const FileEnds& ends)
{
    OggScan scan;
    scanOgg(ends.head, 0, true, scan);
    if (!scan.serial)
        return std::nullopt;
    scanOgg(ends.tail, static_cast<size_t>(ends.size - ends.tail.size()), false, scan);
    if (scan.lastGranule == OggScan::kNoGranule)
        return std::nullopt;
    return oggReading(scan, ends.size);
}

Reading lengthOfBytes(const Bytes& bytes)
{
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE"))
        return wavLength(bytes);
    if (startsWith(bytes, 0, "OggS"))
        return oggLength(bytes);
    return refused("not a WAV or Ogg file");
}

Reading readSoundFile(const std::filesystem::path& file)
{
    std::string problem;
    std::optional<FileEnds> ends =
        readRegularFileEnds(file, kMaxSoundFileBytes, kHeadBytes, kTailBytes, &problem);
    if (!ends)
        return refused(problem);
    if (ends->whole)
        return lengthOfBytes(ends->head);
    if (startsWith(ends->head, 0, "OggS"))
        if (std::optional<Reading> reading = oggLengthFromEnds(*ends))
            return *reading;
    std::optional<Bytes> bytes = readRegularFile(file, kMaxSoundFileBytes, &problem);
    if (!bytes)
        return refused(problem);
    return lengthOfBytes(*bytes);
}

} // namespace

std::optional<float> soundFileLength(const std::filesystem::path& file, std::string* problem)
{
    Reading reading = readSoundFile(file);
    if (problem)
        *problem = std::move(reading.problem);
    return reading.seconds;
}

} // namespace engine
