// Photos are encoded in memory (through the codec), written to a hidden temporary file in the album
// folder and flushed, then moved to the first free name with a rename that never replaces an existing
// file (a hard link where the file system lacks that rename). Every failure removes the temporary file
// and answers "DENIED". The first save into an album removes the temporary files that runs which died
// left in it; nothing else in the pictures folder is ever looked at.
//
// Listing takes the regular files with a picture's extension directly in the album folders (not links,
// not hidden files such as the temporaries), newest first by the time they were written; a photo is
// deleted only when it is such a file of one of those folders, so no other path can be removed.
#include "engine/platform/linux/FolderGallery.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/services/DurableFile.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <unistd.h>

namespace engine
{

namespace fs = std::filesystem;

namespace
{

constexpr int maxSuffix = 10000;
const std::string denied = "DENIED";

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

/// A file the album shows: a regular file (not a link) with a picture's extension, not hidden.
bool isAlbumPhoto(const fs::path& file)
{
    const std::string name = file.filename().string();
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    std::error_code ec;
    return !name.empty() && name.front() != '.' &&
           (extension == ".jpg" || extension == ".jpeg" || extension == ".png") &&
           fs::symlink_status(file, ec).type() == fs::file_type::regular;
}

struct Listed
{
    fs::path path;
    fs::file_time_type written;
};

class FolderGallery : public Gallery
{
  public:
    FolderGallery(fs::path root, std::shared_ptr<const ImageCodec> codec, std::vector<fs::path> olderRoots)
        : root_(std::move(root)), olderRoots_(std::move(olderRoots)), codec_(std::move(codec))
    {
        assert(codec_ && "the folder gallery encodes its photos through a codec");
    }

    std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) override
    {
        if (!isSafeResourceName(request.albumName) || !isSafeResourceName(request.fileName))
            return fail("\"" + request.albumName + "\"/\"" + request.fileName + "\"", "not a plain name");
        const ImageFormat format = photoFormat(request.fileType);
        const std::string name = photoFileName(request.fileName, localTime, request.fileType);
        const fs::path album = root_ / request.albumName;

        std::string failure;
        const std::string bytes = codec_->encode(image, format, failure);
        if (bytes.empty())
            return fail((album / name).string(), failure);
        std::error_code ec;
        fs::create_directories(album, ec);
        if (ec || !fs::is_directory(album, ec))
            return fail(album.string(), ec ? ec.message() : "not a folder");
        if (tidied_.insert(request.albumName).second)
            removeStaleTemporaries(album, ".");

        const fs::path temp = temporaryFileFor(album / name, ".");
        fs::remove(temp, ec);
        if (failure = writeNewFileSynced(temp, bytes); !failure.empty())
            return fail((album / name).string(), failure);

        const std::string extension = format == ImageFormat::Png ? ".png" : ".jpg";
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

    std::vector<fs::path> photos(const std::string& albumName) const override
    {
        std::vector<Listed> listed;
        if (!isSafeResourceName(albumName))
            return {};
        for (const fs::path& folder : albumFolders(albumName))
        {
            std::error_code ec;
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
                if (std::error_code timeError; isAlbumPhoto(it->path()))
                    listed.push_back({it->path(), it->last_write_time(timeError)});
        }
        std::sort(listed.begin(), listed.end(),
                  [](const Listed& a, const Listed& b) {
                      return a.written != b.written ? a.written > b.written
                                                    : a.path.filename() > b.path.filename();
                  });
        std::vector<fs::path> paths;
        for (Listed& photo : listed)
            paths.push_back(std::move(photo.path));
        return paths;
    }

    bool remove(const std::string& albumName, const fs::path& photo) override
    {
        const std::vector<fs::path> folders =
            isSafeResourceName(albumName) ? albumFolders(albumName) : std::vector<fs::path>{};
        const bool inAlbum = std::find(folders.begin(), folders.end(), photo.parent_path()) != folders.end();
        if (!inAlbum || !isAlbumPhoto(photo))
        {
            log::error("Cannot delete the photo " + photo.string() + ": not a photo of the album " +
                       albumName);
            return false;
        }
        std::error_code ec;
        if (!fs::remove(photo, ec))
        {
            log::error("Cannot delete the photo " + photo.string() + ": " +
                       (ec ? ec.message() : "it is gone"));
            return false;
        }
        syncFolder(photo.parent_path());
        return true;
    }

  private:
    /// The album's folder under root, then under each older root (a folder that is the same as one
    /// before it counts once).
    std::vector<fs::path> albumFolders(const std::string& albumName) const
    {
        std::vector<fs::path> folders{root_ / albumName};
        for (const fs::path& older : olderRoots_)
        {
            const fs::path folder = older / albumName;
            std::error_code ec;
            bool seen = false;
            for (const fs::path& known : folders)
                seen = seen || folder == known || fs::equivalent(folder, known, ec);
            if (!seen)
                folders.push_back(folder);
        }
        return folders;
    }

    static std::string fail(const std::string& what, const std::string& why)
    {
        log::error("Cannot save the photo " + what + ": " + why);
        return denied;
    }

    fs::path root_;
    std::vector<fs::path> olderRoots_;
    std::shared_ptr<const ImageCodec> codec_;
    /// The albums whose dead writers' temporaries are gone.
    std::set<std::string> tidied_;
};

} // namespace

std::unique_ptr<Gallery> createFolderGallery(fs::path root, std::shared_ptr<const ImageCodec> codec,
                                             std::vector<fs::path> olderRoots)
{
    return std::make_unique<FolderGallery>(std::move(root), std::move(codec), std::move(olderRoots));
}

} // namespace engine
