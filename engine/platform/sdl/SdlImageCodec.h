// The picture codec of SDL2_image: PNG and JPEG files in and out.
#pragma once

#include "engine/services/ImageCodec.h"

#include <memory>

namespace engine
{

/// The SDL2_image codec; JPEGs are written at quality 90.
std::shared_ptr<const ImageCodec> createSdlImageCodec();

} // namespace engine
