// Rasterised pictures kept on disk between runs. Rasterising a full-screen picture takes tens of
// milliseconds, so a start that found the splash's background here shows it in its first frame instead
// of a blurry stand-in. A picture is found by a hash of the rasteriser's version, its SVG text and its
// size in pixels, so an edited picture, another screen size or an upgraded rasteriser is simply another
// file; the least recently used files go when the folder
// grows past its budget.
#pragma once

#include "engine/core/Image.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace engine
{

/// A picture read back from the folder.
struct KeptPicture
{
    /// Empty when none was kept.
    Image image;
    /// True when no pixel is transparent (known from when the picture was kept).
    bool opaque = false;
};

/// A kept picture's file, open and its header checked, whose pixels can be read once into memory of the
/// picture's size (a texture's, say). Closes the file when it goes.
class KeptFile
{
  public:
    KeptFile() = default;
    KeptFile(KeptFile&& other) noexcept;
    KeptFile& operator=(KeptFile&& other) noexcept;
    ~KeptFile();

    /// True when a picture was found.
    bool found() const { return fd_ >= 0; }
    /// True when no pixel is transparent (known from when the picture was kept).
    bool opaque() const { return opaque_; }
    /// Reads the picture's RGBA bytes into `rgba` (exactly width × height × 4 bytes) and checks them;
    /// false when none was found or they are not all there or damaged (a damaged file is logged and
    /// removed). The file is closed after it.
    bool read(std::span<std::uint8_t> rgba);

  private:
    friend class RasterCache;
    void close();

    int fd_ = -1;
    bool opaque_ = false;
    std::uint64_t pixelHash_ = 0;
    std::size_t length_ = 0;
    std::filesystem::path path_;
};

/// A folder of rasterised pictures. Loading and storing may be called from any thread; a file is only
/// ever seen whole (written under a temporary name, flushed, then renamed).
class RasterCache
{
  public:
    /// Bytes the folder may hold before the least recently used pictures are removed: about eight
    /// full-screen pictures at 1920 × 1080.
    static constexpr std::uintmax_t kDefaultBudget = 64u << 20;

    /// Keeps pictures in `folder` (made on the first store), at most `budget` bytes of them. `rasteriser`
    /// names the SVG rasteriser and its version: pictures another version made are never found. The
    /// temporary files that writers which died left in the folder are removed.
    RasterCache(std::filesystem::path folder, std::string_view rasteriser,
                std::uintmax_t budget = kDefaultBudget);

    /// The kept picture of svgText at width × height pixels (an empty image when none is kept). A
    /// damaged file is logged, removed and reported as none.
    KeptPicture load(std::string_view svgText, int width, int height) const;
    /// The file of the kept picture of svgText at width × height pixels, open (not found() when none is
    /// kept; a damaged header is logged and the file removed).
    KeptFile open(std::string_view svgText, int width, int height) const;
    /// Keeps the picture of svgText (its size is the image's), then trims the folder: temporaries that
    /// dead writers left go, then pictures down to the budget, those last used before this cache was
    /// made first, least recently used first. When the
    /// pictures this run has used fill the budget, the new one is not kept, so a screen too large for
    /// the budget keeps its first pictures rather than replacing them on every start. A folder that
    /// cannot be written is logged once; the picture is simply not kept.
    void store(std::string_view svgText, const Image& image) const;

    /// The file a picture is kept in.
    std::filesystem::path fileFor(std::string_view svgText, int width, int height) const;

  private:
    /// The picture's file, open and its header checked, or -1; `opaque` and the checksum its pixels must
    /// have are set from the header.
    int openKept(std::string_view svgText, int width, int height, bool& opaque,
                 std::uint64_t& pixelHash) const;
    void trim(const std::filesystem::path& keep) const;

    std::filesystem::path folder_;
    std::uint64_t rasteriserHash_;
    std::uintmax_t budget_;
    /// A little before this cache was made: files used since were used by this run.
    std::filesystem::file_time_type openedAt_;
    mutable std::atomic<bool> writeFailureLogged_{false};
};

} // namespace engine
