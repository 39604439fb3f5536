// Resampling a picture to another size once, on the CPU, with the linear filter a renderer would use
// when it stretched the picture on every frame: a camera frame shown four times its size is scaled
// once per new camera frame, and then copied as it is.
#pragma once

#include "engine/core/Image.h"

namespace engine
{

/// The image resampled to width × height pixels (both above 0) with a bilinear filter, pixel centres
/// matched; every channel, alpha included, is filtered alike.
Image resampled(const Image& source, int width, int height);

} // namespace engine
