// The gallery in a folder: albums are subfolders. An existing name gets a suffix ("_2", "_3", ...)
// rather than being overwritten; the file is written under a temporary name and renamed when complete,
// so a failed write leaves nothing behind and reports "DENIED".
#pragma once

#include "engine/services/Gallery.h"
#include "engine/services/ImageCodec.h"

#include <filesystem>
#include <memory>

namespace engine
{

/// A gallery whose albums are folders under root (the program passes the desktop's pictures folder);
/// photos are encoded through the codec (not null).
std::unique_ptr<Gallery> createFolderGallery(std::filesystem::path root,
                                             std::shared_ptr<const ImageCodec> codec);

} // namespace engine
