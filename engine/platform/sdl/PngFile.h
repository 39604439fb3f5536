// Writing an image as a PNG file (scenario screenshots, tests).
#pragma once

#include "engine/core/Image.h"

#include <filesystem>

namespace engine
{

/// Writes an image as a PNG file; false (with an error line) when it cannot be written.
bool savePng(const Image& image, const std::filesystem::path& path);

} // namespace engine
