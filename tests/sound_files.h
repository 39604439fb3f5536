// Sound files made in tests: WAV headers that say what a case needs, and Ogg pages edited and sealed
// again with a checksum that holds, so a file can lie and still look intact.
#pragma once

#include <cstdint>
#include <string>

namespace sound_files
{

/// `value` as `size` little-endian bytes.
inline std::string le(std::uint32_t value, int size)
{
    std::string out;
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
}

/// A PCM WAV header whose data chunk claims `claimed` bytes, followed by `actual` bytes of silence.
inline std::string wavBytes(std::uint32_t rate, std::uint32_t channels, std::uint32_t bits,
                            std::uint32_t claimed, size_t actual)
{
    const std::uint32_t block = channels * bits / 8;
    std::string fmt =
        le(1, 2) + le(channels, 2) + le(rate, 4) + le(rate * block, 4) + le(block, 2) + le(bits, 2);
    return "RIFF" + le(36 + claimed, 4) + "WAVE" + "fmt " + le(16, 4) + fmt + "LIST" + le(3, 4) + "abc" +
           std::string(1, '\0') + "data" + le(claimed, 4) + std::string(actual, '\0');
}

/// Writes the checksum (CRC-32, polynomial 0x04C11DB7, not reflected) of the Ogg page at `at` into its
/// checksum field.
inline void resealOggPage(std::string& ogg, size_t at)
{
    const size_t segments = static_cast<std::uint8_t>(ogg[at + 26]);
    size_t end = at + 27 + segments;
    for (size_t i = 0; i < segments; ++i)
        end += static_cast<std::uint8_t>(ogg[at + 27 + i]);
    for (size_t i = 22; i < 26; ++i)
        ogg[at + i] = 0;
    std::uint32_t crc = 0;
    for (size_t i = at; i < end; ++i)
    {
        crc ^= static_cast<std::uint32_t>(static_cast<std::uint8_t>(ogg[i])) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? crc << 1 ^ 0x04C11DB7u : crc << 1;
    }
    ogg.replace(at + 22, 4, le(crc, 4));
}

} // namespace sound_files
