// Internal to the SDL audio device: libvorbisfile reading an Ogg Vorbis file's bytes in memory.
#pragma once

#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <string>

namespace engine
{

/// A read position in a file's bytes; the bytes are borrowed.
struct MemoryFile
{
    const std::string& bytes;
    size_t at = 0;
};

/// Opens `vorbis` over `file`, which must outlive it (ov_clear closes it); ov_open_callbacks' result, 0
/// when it opened.
int openVorbis(MemoryFile& file, OggVorbis_File& vorbis);

} // namespace engine
