// Files are read with IMG_Load and converted to RGBA. Images are encoded into a growing byte buffer
// behind an SDL stream, so nothing touches the disk here.
#include "engine/platform/sdl/SdlImageCodec.h"

#include "engine/platform/sdl/SdlPictures.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <mutex>
#include <vector>

namespace engine
{

namespace
{

constexpr int kJpegQuality = 90;

/// An SDL stream that appends to (and seeks in) a byte buffer.
class MemoryStream
{
  public:
    MemoryStream() : ops_(SDL_AllocRW())
    {
        if (!ops_)
            return;
        ops_->type = SDL_RWOPS_UNKNOWN;
        // The callbacks are lambdas without captures, so they find their stream through this
        // address. It must stay the same while SDL uses the stream, hence the deleted copying
        // below.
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
            // A position past the end is allowed; the next write then fills the gap with zero
            // bytes through resize.
            s.position_ = static_cast<size_t>(base + offset);
            return static_cast<Sint64>(s.position_);
        };
        ops_->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        ops_->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t
        {
            MemoryStream& s = self(ops);
            const size_t length = size * count;
            // The buffer grows only for what runs past its end: with 10 bytes held, 8 written at
            // position 4 give 12 bytes and leave the position at 12.
            if (s.bytes_.size() < s.position_ + length)
                s.bytes_.resize(s.position_ + length);
            std::memcpy(s.bytes_.data() + s.position_, data, length);
            s.position_ += length;
            return count;
        };
        // Frees nothing: the SDL_RWops belongs to the destructor, and freeing it here as well
        // would release it twice.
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
    std::string bytes() const { return {bytes_.data(), bytes_.size()}; }

  private:
    static MemoryStream& self(SDL_RWops* ops)
    {
        return *static_cast<MemoryStream*>(ops->hidden.unknown.data1);
    }
    SDL_RWops* ops_;
    std::vector<char> bytes_;
    size_t position_ = 0;
};

class SdlImageCodec final : public ImageCodec
{
  public:
    Image decode(const std::filesystem::path& file, std::string& error) const override
    {
        // takeImage gives an empty image for a null surface too, so the one check below covers
        // both a failed load and a failed conversion.
        Image image = sdl::takeImage(IMG_Load(file.c_str()));
        if (image.empty())
            error = SDL_GetError();
        return image;
    }

    std::string encode(const Image& image, ImageFormat format, std::string& error) const override
    {
        static std::once_flag initialised;
        std::call_once(initialised, [] { IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG); });
        // SDL will read width × height × 4 bytes from the buffer, so pixels shorter than the
        // stated size would be read past their end.
        if (image.empty() || image.rgba.size() < image.byteCount())
            return fail(error, "the image is empty");
        MemoryStream stream;
        if (!stream.ops())
            return fail(error, SDL_GetError());
        // The surface borrows the image's pixels without copying them, and freeing it leaves them
        // alone. The cast is there because SDL takes a non-const pointer.
        SDL_Surface* surface =
            SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                               image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
        if (!surface)
            return fail(error, SDL_GetError());
        // The 0 tells SDL_image not to close the stream, whose bytes are still needed and whose
        // destructor frees it.
        const int status = format == ImageFormat::Png
                               ? IMG_SavePNG_RW(surface, stream.ops(), 0)
                               : IMG_SaveJPG_RW(surface, stream.ops(), 0, kJpegQuality);
        SDL_FreeSurface(surface);
        // An empty string is how encode reports failure, so output of no bytes has to count as one
        // even when the status is 0.
        if (status != 0 || stream.bytes().empty())
            return fail(error, std::string("encoding failed: ") + SDL_GetError());
        return stream.bytes();
    }

  private:
    static std::string fail(std::string& error, std::string why)
    {
        error = std::move(why);
        return {};
    }
};

} // namespace

std::shared_ptr<const ImageCodec> createSdlImageCodec()
{
    return std::make_shared<SdlImageCodec>();
}

} // namespace engine
