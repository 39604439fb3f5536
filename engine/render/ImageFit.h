// Shrinking a picture to fit a box, for thumbnails and photos shown smaller than they were taken.
#pragma once

#include "engine/core/Image.h"

namespace engine
{

/// The image scaled down to fit within maxWidth × maxHeight pixels, keeping its shape (each pixel the
/// average of the pixels it covers); an image that already fits, or an empty box, is returned as it is.
Image shrunkToFit(const Image& image, int maxWidth, int maxHeight);

} // namespace engine
