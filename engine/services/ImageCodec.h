// Reading and writing picture files (PNG, JPEG) behind an interface, so that the modules that need it
// (the headless camera's frames, the gallery's photos) never see the library that does it. The SDL
// backend (platform/sdl) implements it; the program and the tests hand it to those who need it.
#pragma once

#include "engine/core/Image.h"

#include <filesystem>
#include <string>

namespace engine
{

/// File formats pictures are written in.
enum class ImageFormat
{
    Png,
    Jpeg
};

/// Decodes picture files and encodes images. Safe to share between threads once made.
class ImageCodec
{
  public:
    virtual ~ImageCodec() = default;
    /// The picture in a PNG or JPEG file as RGBA; an empty image, with the reason in `error`, when the
    /// file cannot be read.
    virtual Image decode(const std::filesystem::path& file, std::string& error) const = 0;
    /// The image as the bytes of a file in the format (JPEG at a fixed good quality); empty, with the
    /// reason in `error`, when it cannot be encoded (an empty image, or fewer pixels than its size).
    virtual std::string encode(const Image& image, ImageFormat format, std::string& error) const = 0;
};

} // namespace engine
