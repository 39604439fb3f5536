// Saving photos: a JPEG (or PNG) named from a file name and the local time, in an album folder inside
// the user's data folder. An existing name gets a suffix ("_2", "_3", ...) rather than being overwritten;
// the file is written under a temporary name and renamed when complete, so a failed write leaves
// nothing behind and reports "DENIED".
#pragma once

#include "engine/core/Image.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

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

/// File name of a photo: fileName + "_" + "hh-mm-ss_dd-MM-yy" (12-hour clock, no am/pm) + extension.
std::string photoFileName(const std::string& fileName, const std::tm& localTime, const std::string& fileType);

/// Writes photos into album folders.
class Gallery
{
  public:
    virtual ~Gallery() = default;
    /// Writes the image; returns the path written, or "DENIED" when it could not be written.
    virtual std::string save(const Image& image, const SaveRequest& request, const std::tm& localTime) = 0;
};

/// The gallery in a folder (by default the user's data folder); albums are subfolders.
std::unique_ptr<Gallery> createFolderGallery(std::filesystem::path root);

} // namespace engine
