// Photos are encoded in memory (SDL2_image into a growing byte buffer), written to a hidden temporary
// file in the album folder and flushed, then moved to the first free name with a rename that never
// replaces an existing file (a hard link where the file system lacks that rename). Every failure
// removes the temporary file and answers "DENIED".
#include "engine/services/Gallery.h"

#include "engine/services/DurableFile.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <unistd.h>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

constexpr int jpegQuality = 90;
constexpr int maxSuffix = 10000;
const std::string denied = "DENIED";

bool isPng(const std::string& fileType)
{
    std::string lower = fileType;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return lower == "png";
}

/// An SDL stream that appends to (and seeks in) a byte buffer.
class MemoryStream
{
  public:
    MemoryStream() : ops_(SDL_AllocRW())
    {
        if (!ops_)
            return;
        ops_->type = SDL_RWOPS_UNKNOWN;
        ops_->hidden.unknown.data1 = this;
        ops_->size = [](SDL_RWops* ops) -> Sint64 { return static_cast<Sint64>(self(ops).bytes_.size()); };
        ops_->seek = [](SDL_RWops* ops, Sint64 offset, int whence) -> Sint64
        {
            MemoryStream& s = self(ops);
            const Sint64 base = whence == RW_SEEK_SET   ? 0
                                : whence == RW_SEEK_CUR ? static_cast<Sint64>(s.position_)
                                                        : static_cast<Sint64>(s.bytes_.size());
            if (base + offset < 0)
                return SDL_SetError("seek before start");
            s.position_ = static_cast<size_t>(base + offset);
            return static_cast<Sint64>(s.position_);
        };
        ops_->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        ops_->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t
        {
            MemoryStream& s = self(ops);
            const size_t length = size * count;
            if (s.bytes_.size() < s.position_ + length)
                s.bytes_.resize(s.position_ + length);
            std::memcpy(s.bytes_.data() + s.position_, data, length);
            s.position_ += length;
            return count;
        };
        ops_->close = [](SDL_RWops*) { return 0; };
    }
    ~MemoryStream()
    {
        if (ops_)
            SDL_FreeRW(ops_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    SDL_RWops* ops() const { return ops_; }
    std::string_view bytes() const { return {bytes_.data(), bytes_.size()}; }

  private:
    static MemoryStream& self(SDL_RWops* ops)
    {
        return *static_cast<MemoryStream*>(ops->hidden.unknown.data1);
    }
    SDL_RWops* ops_;
    std::vector<char> bytes_;
    size_t position_ = 0;
};

/// The encoded file, or what went wrong.
std::optional<std::string> encode(const Image& image, bool png, MemoryStream& stream)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });
    if (image.empty() || image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return "the image is empty";
    if (!stream.ops())
        return SDL_GetError();
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface)
        return SDL_GetError();
    const int status = png ? IMG_SavePNG_RW(surface, stream.ops(), 0)
                           : IMG_SaveJPG_RW(surface, stream.ops(), 0, jpegQuality);
    SDL_FreeSurface(surface);
    if (status != 0 || stream.bytes().empty())
        return std::string("encoding failed: ") + SDL_GetError();
    return std::nullopt;
}

/// Moves `from` to `to` unless `to` exists. Returns 0, or the errno (EEXIST when taken).
int moveWithoutReplacing(const fs::path& from, const fs::path& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}

std::string suffixed(const std::string& stem, int n, const std::string& extension)
{
    return n == 1 ? stem + extension : stem + "_" + std::to_string(n) + extension;
}

class FolderGallery : public Gallery
{
  public:
    explicit FolderGallery(fs::path root) : root_(std::move(root)) {}

    std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) override
    {
        if (!isSafeResourceName(request.albumName) || !isSafeResourceName(request.fileName))
            return fail("\"" + request.albumName + "\"/\"" + request.fileName + "\"", "not a plain name");
        const bool png = isPng(request.fileType);
        const std::string name = photoFileName(request.fileName, localTime, request.fileType);
        const fs::path album = root_ / request.albumName;

        MemoryStream stream;
        if (std::optional<std::string> failure = encode(image, png, stream))
            return fail((album / name).string(), *failure);
        std::error_code ec;
        fs::create_directories(album, ec);
        if (ec || !fs::is_directory(album, ec))
            return fail(album.string(), ec ? ec.message() : "not a folder");

        const fs::path temp = album / ("." + name + ".tmp-" + std::to_string(::getpid()));
        fs::remove(temp, ec);
        if (std::string failure = writeNewFileSynced(temp, stream.bytes()); !failure.empty())
            return fail((album / name).string(), failure);

        const std::string extension = png ? ".png" : ".jpg";
        const std::string stem = name.substr(0, name.size() - extension.size());
        int result = EEXIST;
        for (int n = 1; n <= maxSuffix && result == EEXIST; ++n)
        {
            const fs::path target = album / suffixed(stem, n, extension);
            result = moveWithoutReplacing(temp, target);
            if (result == 0)
            {
                syncFolder(album);
                return target.string();
            }
        }
        fs::remove(temp, ec);
        return fail((album / name).string(), result == EEXIST ? "no free file name" : std::strerror(result));
    }

  private:
    static std::string fail(const std::string& what, const std::string& why)
    {
        log::error("Cannot save the photo " + what + ": " + why);
        return denied;
    }

    fs::path root_;
};

} // namespace

std::string photoFileName(const std::string& fileName, const std::tm& localTime, const std::string& fileType)
{
    const int hour = localTime.tm_hour % 12 == 0 ? 12 : localTime.tm_hour % 12;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d_%02d-%02d-%02d", hour, localTime.tm_min,
                  localTime.tm_sec, localTime.tm_mday, localTime.tm_mon + 1,
                  (localTime.tm_year + 1900) % 100);
    return fileName + "_" + stamp + (isPng(fileType) ? ".png" : ".jpg");
}

std::unique_ptr<Gallery> createFolderGallery(fs::path root)
{
    return std::make_unique<FolderGallery>(std::move(root));
}

} // namespace engine
