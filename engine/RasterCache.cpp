// A kept picture is one file: a 32-byte header (a magic word, the SVG text's hash and length, the width
// and height, whether it is opaque) followed by the RGBA rows. The name repeats the hash and the size, so
// a lookup is one open; the header guards against a different text with the same hash, and the file's
// length against a truncated one. Using a file touches its time, which the trim sorts by. A picture is
// mapped rather than read, so drawing it from here costs one copy into its texture.
#include "engine/RasterCache.h"

#include "engine/DurableFile.h"
#include "engine/Log.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

// These eight bytes open every kept file, and map rejects a file that starts with anything else. A
// change to the layout of Header needs a different value here, so that files in the old layout are
// not read as the new one.
constexpr std::array<char, 8> kMagic{'R', 'V', 'L', 'P', 'I', 'X', '0', '1'};
constexpr std::string_view kExtension = ".pixels";
/// A temporary file older than this was left by a run that stopped while writing it.
constexpr auto kAbandonedTemporary = std::chrono::minutes(10);

// The struct is copied to and from the file as raw memory, so field order and sizes are the file
// format, in the machine's own byte order.
struct Header
{
    std::array<char, 8> magic = kMagic;
    std::uint64_t textHash = 0;
    std::uint32_t textLength = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t flags = 0;
};
/// Header flag: no pixel of the picture is transparent.
constexpr std::uint32_t kOpaque = 1;
// 8 + 8 + 4 × 4 bytes leave no padding. pixels() and the length check in map both count on the
// rows starting right after these 32 bytes.
static_assert(sizeof(Header) == 32);

// The result depends on the text alone, which lets a later run find the same file name.
// Multiplication wraps modulo 2^64, as unsigned arithmetic defines.
std::uint64_t hashOf(std::string_view text)
{
    std::uint64_t hash = 14695981039346656037ull;
    // The bytes are taken as unsigned char because a signed char of 0x80 or more would be
    // sign-extended and change the upper bits of the hash.
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Both sides build their header here: store writes it and map compares against it. The flags stay
// 0 because only store has seen the pixels.
Header headerFor(std::string_view svgText, int width, int height)
{
    Header header;
    header.textHash = hashOf(svgText);
    header.textLength = static_cast<std::uint32_t>(svgText.size());
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    return header;
}

} // namespace

RasterCache::RasterCache(fs::path folder, std::uintmax_t budget) : folder_(std::move(folder)), budget_(budget)
{
}

// The folder is followed by 16 hex digits and the size, for example "00ab…-64x32.pixels" for a 64
// by 32 picture. Each size of the same text therefore has its own file.
fs::path RasterCache::fileFor(std::string_view svgText, int width, int height) const
{
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%dx%d", static_cast<unsigned long long>(hashOf(svgText)), width,
                  height);
    return folder_ / (std::string(name) + std::string(kExtension));
}

MappedPicture::MappedPicture(const void* mapping, std::size_t length, int width, int height, bool opaque)
    : mapping_(mapping), length_(length), width_(width), height_(height), opaque_(opaque)
{
}

// The source gives up its mapping and is left with null, so that exactly one of the two objects
// unmaps it.
MappedPicture::MappedPicture(MappedPicture&& other) noexcept
    : mapping_(std::exchange(other.mapping_, nullptr)), length_(other.length_), width_(other.width_),
      height_(other.height_), opaque_(other.opaque_)
{
}

MappedPicture::~MappedPicture()
{
    if (mapping_)
        ::munmap(const_cast<void*>(mapping_), length_);
}

// The mapping covers the whole file, header included, so the rows start one header further on. The
// pointer is valid only while this object lives, and must not be taken from one that was moved
// from.
const std::uint8_t* MappedPicture::pixels() const
{
    return static_cast<const std::uint8_t*>(mapping_) + sizeof(Header);
}

// Every failure is a plain miss to the caller. A file with a wrong length, magic word or size is
// also deleted, while one that belongs to another text is left in place.
std::optional<MappedPicture> RasterCache::map(std::string_view svgText, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    fs::path path = fileFor(svgText, width, height);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    Header wanted = headerFor(svgText, width, height);
    // A 64 by 32 picture must be exactly 32 + 64 × 32 × 4 = 8224 bytes. Widening to size_t before
    // multiplying keeps large sizes from overflowing int.
    size_t length = sizeof(Header) + static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    struct stat status
    {
    };
    void* mapping = MAP_FAILED;
    // The length is checked before mapping because touching a mapped page beyond the end of a file
    // raises SIGBUS. MAP_POPULATE reads the pages in now rather than one fault at a time while
    // drawing.
    if (::fstat(fd, &status) == 0 && static_cast<size_t>(status.st_size) == length)
        mapping = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    // Marks the file as just used, which moves it to the end of trim's removal order. This needs
    // the descriptor and so comes before close; the mapping itself outlives the descriptor.
    if (mapping != MAP_FAILED)
        ::futimens(fd, nullptr);
    ::close(fd);
    Header found;
    if (mapping != MAP_FAILED)
        std::memcpy(&found, mapping, sizeof found);
    if (mapping == MAP_FAILED || found.magic != kMagic || found.width != wanted.width ||
        found.height != wanted.height)
    {
        // No MappedPicture owns the mapping yet, so it has to be released by hand.
        if (mapping != MAP_FAILED)
            ::munmap(mapping, length);
        log::error("kept picture " + path.string() + " is damaged; it is made again");
        std::error_code ignored;
        fs::remove(path, ignored);
        return std::nullopt;
    }
    // From here the object owns the mapping, so the early return below unmaps it through the
    // destructor.
    MappedPicture picture(mapping, length, width, height, (found.flags & kOpaque) != 0);
    if (found.textHash != wanted.textHash || found.textLength != wanted.textLength)
        return std::nullopt;
    return picture;
}

// Copies the pixels out, so the result does not depend on the mapping. A miss gives an image as
// default-constructed.
Image RasterCache::load(std::string_view svgText, int width, int height) const
{
    Image image;
    if (std::optional<MappedPicture> picture = map(svgText, width, height))
    {
        image.width = width;
        image.height = height;
        image.rgba.assign(picture->pixels(), picture->pixels() + static_cast<size_t>(width) * height * 4);
    }
    return image;
}

void RasterCache::store(std::string_view svgText, const Image& image) const
{
    // map works out the expected file length from width and height, so an image whose buffer
    // disagrees with its size must not be written.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
        return;
    auto failed = [this](const std::string& what)
    {
        // exchange returns the previous value, so only the first failure is logged even when
        // several threads fail together.
        if (!writeFailureLogged_.exchange(true))
            log::info("pictures are not kept between runs: " + what);
    };
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        return failed("cannot create " + folder_.string() + ": " + ec.message());

    Header header = headerFor(svgText, image.width, image.height);
    bool opaque = true;
    // Alpha is byte 3 of each pixel, so the loop visits 3, 7, 11 and so on, and stops at the first
    // value other than 255.
    for (size_t alpha = 3; alpha < image.rgba.size() && opaque; alpha += 4)
        opaque = image.rgba[alpha] == 255;
    header.flags = opaque ? kOpaque : 0;
    std::string bytes(sizeof header + image.rgba.size(), '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    std::memcpy(bytes.data() + sizeof header, image.rgba.data(), image.rgba.size());

    static std::atomic<unsigned> written{0};
    fs::path path = fileFor(svgText, image.width, image.height);
    fs::path temporary = path;
    // The process id separates running programs and the counter separates writes within one. The
    // added ending makes ".tmp" the extension, which is how trim tells these files from finished
    // ones.
    temporary += "." + std::to_string(::getpid()) + "-" + std::to_string(written++) + ".tmp";
    if (std::string failure = writeNewFileSynced(temporary, bytes); !failure.empty())
        return failed("cannot write " + temporary.string() + ": " + failure);
    // Both names are in one folder, so the rename replaces the target in one step and a reader
    // finds the old file or the complete new one. A picture already mapped keeps the old contents.
    fs::rename(temporary, path, ec);
    if (ec)
    {
        fs::remove(temporary, ec);
        return failed("cannot rename " + temporary.string() + ": " + ec.message());
    }
    trim(path);
}

// Scans the folder afresh each time, so pictures kept by earlier runs count towards the budget
// too.
void RasterCache::trim(const fs::path& keep) const
{
    struct Kept
    {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type used;
    };
    std::vector<Kept> files;
    std::uintmax_t total = 0;
    auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code entryError;
        if (!it->is_regular_file(entryError))
            continue;
        fs::file_time_type used = it->last_write_time(entryError);
        if (entryError)
            continue;
        const fs::path& path = it->path();
        if (path.extension() == ".tmp")
        {
            // A younger temporary file may still be in use by another writer, so it is left alone.
            // Temporary files never count towards the total.
            if (now - used > kAbandonedTemporary)
                fs::remove(path, entryError);
            continue;
        }
        if (path.extension() != kExtension)
            continue;
        std::uintmax_t size = it->file_size(entryError);
        if (entryError)
            continue;
        files.push_back({path, size, used});
        total += size;
    }
    if (total <= budget_)
        return;
    // Least recently used first. With a budget of 100 and sizes 40, 50 and 30 in that order, the
    // total of 120 drops to 80 after the first removal and the loop ends.
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& file : files)
    {
        if (total <= budget_)
            break;
        // The picture just stored stays even if it alone exceeds the budget; otherwise storing it
        // would have been pointless.
        if (file.path == keep)
            continue;
        if (fs::remove(file.path, ec))
            total -= file.size;
    }
}

} // namespace engine
