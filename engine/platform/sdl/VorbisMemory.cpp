/*
 * Lets libvorbisfile read a file held in memory through read, seek and tell callbacks that share
 * one MemoryFile's position.
 */
#include "engine/platform/sdl/VorbisMemory.h"

#include <algorithm>
#include <cstring>

namespace engine
{

namespace
{

size_t readMemory(void* into, size_t size, size_t count, void* source)
{
    auto& file = *static_cast<MemoryFile*>(source);
    const size_t wanted = size * count;
    const size_t taken = std::min(wanted, file.bytes.size() - file.at);
    std::memcpy(into, file.bytes.data() + file.at, taken);
    file.at += taken;
    // Whole items are counted, as fread does, so 0 tells the library that the bytes have ended.
    return size == 0 ? 0 : taken / size;
}

int seekMemory(void* source, ogg_int64_t offset, int whence)
{
    auto& file = *static_cast<MemoryFile*>(source);
    const ogg_int64_t base = whence == SEEK_SET   ? 0
                             : whence == SEEK_CUR ? static_cast<ogg_int64_t>(file.at)
                                                  : static_cast<ogg_int64_t>(file.bytes.size());
    const ogg_int64_t to = base + offset;
    // The end itself is a valid position: the library seeks there to learn the length.
    if (to < 0 || to > static_cast<ogg_int64_t>(file.bytes.size()))
        return -1;
    file.at = static_cast<size_t>(to);
    return 0;
}

long tellMemory(void* source)
{
    return static_cast<long>(static_cast<MemoryFile*>(source)->at);
}

} // namespace

int openVorbis(MemoryFile& file, OggVorbis_File& vorbis)
{
    file.at = 0;
    // There is no close callback because the bytes are borrowed; ov_clear frees just the library's
    // own state.
    return ov_open_callbacks(&file, &vorbis, nullptr, 0,
                             ov_callbacks{readMemory, seekMemory, nullptr, tellMemory});
}

} // namespace engine
