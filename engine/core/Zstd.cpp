// The frame's header records the unpacked size (the `zstd` program writes it for every file), so the
// limit is checked before anything is allocated: a small file claiming gigabytes (a "zip bomb") is
// refused at once, and a header that lies about the size fails the one-shot decompression, which never
// writes past the buffer it is given.
#include "engine/core/Zstd.h"

#include "engine/core/FileRead.h"

#include <memory>
#include <zstd.h>

namespace engine
{

namespace
{

/// This thread's decompression context: making one for every file cost more than unpacking a small one.
ZSTD_DCtx* threadContext()
{
    thread_local std::unique_ptr<ZSTD_DCtx, decltype(&ZSTD_freeDCtx)> context(ZSTD_createDCtx(),
                                                                              &ZSTD_freeDCtx);
    return context.get();
}

std::nullopt_t refuse(std::string* problem, std::string why)
{
    if (problem)
        *problem = std::move(why);
    return std::nullopt;
}

} // namespace

std::optional<std::string> unpackZstd(std::string_view packed, std::uintmax_t maxBytes, std::string* problem)
{
    const unsigned long long size = ZSTD_getFrameContentSize(packed.data(), packed.size());
    if (size == ZSTD_CONTENTSIZE_ERROR)
        return refuse(problem, "not zstd data");
    if (size == ZSTD_CONTENTSIZE_UNKNOWN)
        return refuse(problem, "the unpacked size is not recorded");
    if (size > maxBytes)
        return refuse(problem, "larger than " + byteCountText(maxBytes) + " when unpacked");
    const size_t frame = ZSTD_findFrameCompressedSize(packed.data(), packed.size());
    if (ZSTD_isError(frame))
        return refuse(problem, "damaged or cut short");
    if (frame != packed.size())
        return refuse(problem, "other data after the packed file");
    std::string bytes(static_cast<size_t>(size), '\0');
    ZSTD_DCtx* context = threadContext();
    if (!context)
        return refuse(problem, "out of memory");
    const size_t unpacked =
        ZSTD_decompressDCtx(context, bytes.data(), bytes.size(), packed.data(), packed.size());
    if (ZSTD_isError(unpacked) || unpacked != bytes.size())
        return refuse(problem, "damaged or cut short");
    return bytes;
}

} // namespace engine
