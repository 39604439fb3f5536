// The gallery in a folder: albums are subfolders. An existing name gets a suffix ("_2", "_3", ...)
// rather than being overwritten; the file is written under a temporary name and renamed when complete,
// so a failed write leaves nothing behind and reports "DENIED". Albums that earlier versions kept under
// other folders are listed and deleted from too, never written.
#pragma once

#include "engine/services/Gallery.h"
#include "engine/services/ImageCodec.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace engine
{

/// A gallery whose albums are folders under root (the program passes the desktop's pictures folder),
/// which also lists the albums of the same name under each of `olderRoots` (the program passes the
/// user's data folder, where photos went before); photos are encoded through the codec (not null).
std::unique_ptr<Gallery> createFolderGallery(std::filesystem::path root,
                                             std::shared_ptr<const ImageCodec> codec,
                                             std::vector<std::filesystem::path> olderRoots = {});

} // namespace engine
