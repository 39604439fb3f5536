// Saving photos: a JPEG (or PNG) named from a file name and the local time, in an album folder. The
// folder gallery (platform/linux) keeps albums as folders in the desktop's pictures folder.
#pragma once

#include "engine/core/Image.h"
#include "engine/core/Service.h"
#include "engine/services/ImageCodec.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace engine
{

/// A save request as the game sends it.
struct SaveRequest
{
    std::string fileName;                    ///< e.g. "Velkinor"
    std::string albumName;                   ///< e.g. "Ravlo"
    std::string fileType;                    ///< "png" gives a PNG, anything else a JPEG
    int x = 0, y = 0, width = 0, height = 0; ///< screen area; all 0 means the game's own rule
};

/// The format a request's file type asks for: PNG for "png" (any case), else JPEG.
ImageFormat photoFormat(const std::string& fileType);

/// File name of a photo: fileName + "_" + "hh-mm-ss_dd-MM-yy" (12-hour clock, no am/pm) + extension.
std::string photoFileName(const std::string& fileName, const std::tm& localTime, const std::string& fileType);

/// Writes photos into albums, lists and deletes them.
class Gallery : public Service
{
  public:
    /// Writes the image; returns the path written, or "DENIED" when it could not be written.
    virtual std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) = 0;
    /// The photo files of an album, newest first; none for a gallery that only writes.
    virtual std::vector<std::filesystem::path> photos(const std::string& albumName) const;
    /// Deletes a photo that photos(albumName) lists; false (with a log line) when it cannot.
    virtual bool remove(const std::string& albumName, const std::filesystem::path& photo);
};

} // namespace engine
