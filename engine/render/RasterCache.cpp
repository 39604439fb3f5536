// A kept picture is one file: a 40-byte header (a magic word, the hash of the format, the rasteriser's
// version and the SVG text, the text's length, the width and height, whether it is opaque, a checksum of the
// pixels) followed by the RGBA rows. The name repeats the hash and the size, so a lookup is one open; the
// header guards against a different text with the same hash, the file's length against a truncated one, and
// the checksum against pixels overwritten in place (a damaged file is removed and the picture made again).
// Using a file touches its time, which the trim sorts by. Pictures are read, not mapped: a mapped file cut
// short by someone else would end the game on its next page.
#include "engine/render/RasterCache.h"

#include "engine/core/Log.h"
#include "engine/services/DurableFile.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

constexpr std::array<char, 8> kMagic{'R', 'V', 'L', 'P', 'I', 'X', '0', '2'};
/// Part of every picture's hash, so files of an older layout are never found (the trim removes them).
constexpr std::string_view kFormat = "kept pictures with a four-lane pixel checksum";
constexpr std::string_view kExtension = ".pixels";
/// File times come from a coarser clock than the one the cache's opening is timed with.
constexpr auto kFileTimeSlack = std::chrono::seconds(2);
/// The folder is the cache's own: every temporary file in it is one of the cache's.
constexpr std::string_view kTemporaryLead = "";

struct Header
{
    std::array<char, 8> magic = kMagic;
    std::uint64_t textHash = 0;
    std::uint32_t textLength = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t flags = 0;
    std::uint64_t pixelHash = 0;
};
/// Header flag: no pixel of the picture is transparent.
constexpr std::uint32_t kOpaque = 1;
static_assert(sizeof(Header) == 40);

constexpr std::uint64_t kHashBasis = 14695981039346656037ull;

/// FNV-1a of text, continuing from `hash`.
std::uint64_t hashOf(std::string_view text, std::uint64_t hash = kHashBasis)
{
    for (char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

/// The pixels' checksum: four FNV-1a lanes over 32-byte blocks (eight bytes each, so the multiplies of
/// one block overlap), folded into one, then the last bytes one by one.
std::uint64_t pixelHashOf(std::span<const std::uint8_t> rgba)
{
    constexpr std::uint64_t kPrime = 1099511628211ull;
    std::uint64_t lanes[4] = {kHashBasis, kHashBasis + 1, kHashBasis + 2, kHashBasis + 3};
    size_t at = 0;
    for (; at + 32 <= rgba.size(); at += 32)
        for (size_t lane = 0; lane < 4; ++lane)
        {
            std::uint64_t word;
            std::memcpy(&word, rgba.data() + at + lane * 8, sizeof word);
            lanes[lane] = (lanes[lane] ^ word) * kPrime;
        }
    std::uint64_t hash = kHashBasis;
    for (std::uint64_t lane : lanes)
        hash = (hash ^ lane) * kPrime;
    for (; at < rgba.size(); ++at)
        hash = (hash ^ rgba[at]) * kPrime;
    return hash;
}

size_t fileLength(int width, int height)
{
    return sizeof(Header) + static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
}

Header headerFor(std::uint64_t rasteriserHash, std::string_view svgText, int width, int height)
{
    Header header;
    header.textHash = hashOf(svgText, rasteriserHash);
    header.textLength = static_cast<std::uint32_t>(svgText.size());
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    return header;
}

/// The file of the picture a header describes: its hash and size.
fs::path fileOf(const fs::path& folder, const Header& header)
{
    char name[64];
    std::snprintf(name, sizeof name, "%016llx-%ux%u", static_cast<unsigned long long>(header.textHash),
                  header.width, header.height);
    return folder / (std::string(name) + std::string(kExtension));
}

} // namespace

RasterCache::RasterCache(fs::path folder, std::string_view rasteriser, std::uintmax_t budget)
    : folder_(std::move(folder)),
      rasteriserHash_(hashOf(std::string_view("", 1), hashOf(rasteriser, hashOf(kFormat)))), budget_(budget),
      openedAt_(fs::file_time_type::clock::now() - kFileTimeSlack)
{
    removeStaleTemporaries(folder_, kTemporaryLead);
}

fs::path RasterCache::fileFor(std::string_view svgText, int width, int height) const
{
    return fileOf(folder_, headerFor(rasteriserHash_, svgText, width, height));
}

int RasterCache::openKept(std::string_view svgText, int width, int height, bool& opaque,
                          std::uint64_t& pixelHash) const
{
    if (width <= 0 || height <= 0)
        return -1;
    Header wanted = headerFor(rasteriserHash_, svgText, width, height);
    fs::path path = fileOf(folder_, wanted);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status
    {
    };
    Header found;
    bool whole = ::fstat(fd, &status) == 0 &&
                 static_cast<size_t>(status.st_size) == fileLength(width, height) &&
                 ::pread(fd, &found, sizeof found, 0) == static_cast<ssize_t>(sizeof found) &&
                 found.magic == kMagic && found.width == wanted.width && found.height == wanted.height;
    if (!whole)
    {
        ::close(fd);
        log::error("kept picture " + path.string() + " is damaged; it is made again");
        std::error_code ignored;
        fs::remove(path, ignored);
        return -1;
    }
    if (found.textHash != wanted.textHash || found.textLength != wanted.textLength)
    {
        ::close(fd);
        return -1;
    }
    ::futimens(fd, nullptr);
    opaque = (found.flags & kOpaque) != 0;
    pixelHash = found.pixelHash;
    return fd;
}

KeptPicture RasterCache::load(std::string_view svgText, int width, int height) const
{
    KeptFile file = open(svgText, width, height);
    if (!file.found())
        return {};
    KeptPicture kept;
    kept.opaque = file.opaque();
    kept.image.rgba.resize(Image::byteCount(width, height));
    if (!file.read(kept.image.rgba))
        return {};
    kept.image.width = width;
    kept.image.height = height;
    return kept;
}

KeptFile RasterCache::open(std::string_view svgText, int width, int height) const
{
    KeptFile file;
    file.fd_ = openKept(svgText, width, height, file.opaque_, file.pixelHash_);
    if (file.found())
    {
        file.length_ = Image::byteCount(width, height);
        file.path_ = fileFor(svgText, width, height);
    }
    return file;
}

KeptFile::KeptFile(KeptFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), opaque_(other.opaque_), pixelHash_(other.pixelHash_),
      length_(other.length_), path_(std::move(other.path_))
{
}

KeptFile& KeptFile::operator=(KeptFile&& other) noexcept
{
    if (this != &other)
    {
        close();
        fd_ = std::exchange(other.fd_, -1);
        opaque_ = other.opaque_;
        pixelHash_ = other.pixelHash_;
        length_ = other.length_;
        path_ = std::move(other.path_);
    }
    return *this;
}

KeptFile::~KeptFile()
{
    close();
}

void KeptFile::close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool KeptFile::read(std::span<std::uint8_t> rgba)
{
    if (!found())
        return false;
    assert(rgba.size() == length_ && "read into memory of the picture's size");
    size_t done = 0;
    while (done < rgba.size())
    {
        ssize_t n =
            ::pread(fd_, rgba.data() + done, rgba.size() - done, static_cast<off_t>(sizeof(Header) + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    close();
    if (done < rgba.size())
        return false;
    if (pixelHashOf(rgba) != pixelHash_)
    {
        log::error("kept picture " + path_.string() + " is damaged; it is made again");
        std::error_code ignored;
        fs::remove(path_, ignored);
        return false;
    }
    return true;
}

void RasterCache::store(std::string_view svgText, const Image& image) const
{
    if (image.empty() || image.rgba.size() != image.byteCount())
        return;
    auto failed = [this](const std::string& what)
    {
        if (!writeFailureLogged_.exchange(true))
            log::info("pictures are not kept between runs: " + what);
    };
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec)
        return failed("cannot create " + folder_.string() + ": " + ec.message());

    Header header = headerFor(rasteriserHash_, svgText, image.width, image.height);
    bool opaque = true;
    for (size_t alpha = 3; alpha < image.rgba.size() && opaque; alpha += 4)
        opaque = image.rgba[alpha] == 255;
    header.flags = opaque ? kOpaque : 0;
    header.pixelHash = pixelHashOf(image.rgba);
    static std::atomic<unsigned> written{0};
    fs::path path = fileOf(folder_, header);
    // Numbered too: two threads of this run may keep the same picture at once.
    fs::path temporary = temporaryFileFor(path.string() + "." + std::to_string(written++), kTemporaryLead);
    if (std::string failure = writeNewFileSynced(
            temporary,
            {std::string_view(reinterpret_cast<const char*>(&header), sizeof header),
             std::string_view(reinterpret_cast<const char*>(image.rgba.data()), image.rgba.size())});
        !failure.empty())
        return failed("cannot write " + temporary.string() + ": " + failure);
    fs::rename(temporary, path, ec);
    if (ec)
    {
        fs::remove(temporary, ec);
        return failed("cannot rename " + temporary.string() + ": " + ec.message());
    }
    trim(path);
}

void RasterCache::trim(const fs::path& keep) const
{
    struct Kept
    {
        fs::path path;
        std::uintmax_t size;
        fs::file_time_type used;
    };
    removeStaleTemporaries(folder_, kTemporaryLead);
    std::vector<Kept> files;
    std::uintmax_t total = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    {
        std::error_code entryError;
        const fs::path& path = it->path();
        if (path.extension() != kExtension || !it->is_regular_file(entryError))
            continue;
        fs::file_time_type used = it->last_write_time(entryError);
        if (entryError)
            continue;
        std::uintmax_t size = it->file_size(entryError);
        if (entryError)
            continue;
        files.push_back({path, size, used});
        total += size;
    }
    if (total <= budget_)
        return;
    std::sort(files.begin(), files.end(), [](const Kept& a, const Kept& b) { return a.used < b.used; });
    for (const Kept& file : files)
    {
        if (total <= budget_ || file.used >= openedAt_)
            break;
        if (fs::remove(file.path, ec))
            total -= file.size;
    }
    if (total > budget_)
        fs::remove(keep, ec);
}

} // namespace engine
