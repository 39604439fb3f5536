// The device camera: a live image with a requested size and frame rate, started and stopped, with the
// angle by which its frames are turned. The V4L2 backend (platform/linux) reads a real camera; the
// headless one plays image files from a folder in data/ (or delivers nothing when set to "none").
#pragma once

#include "engine/core/Service.h"

#include "engine/core/Image.h"

#include <memory>

namespace engine
{

/// One live camera image. Frames arrive on their own; latest() is read on the main thread.
class CameraStream
{
  public:
    virtual ~CameraStream() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isPlaying() const = 0;
    /// Whole degrees by which the delivered frames are turned.
    virtual int rotationAngle() const = 0;
    /// The newest frame (empty until one arrived).
    virtual const Image& latest() = 0;
    /// Counts frames delivered, so users can tell a new one.
    virtual long frameNumber() const = 0;
};

/// The camera service.
class CameraDevice : public Service
{
  public:
    virtual ~CameraDevice() = default;
    /// A new image source asking for width × height at fps (the device may deliver another size);
    /// never null: with no camera it simply delivers no frames (and logs a line on start).
    virtual std::unique_ptr<CameraStream> open(int width, int height, int fps) = 0;
};

} // namespace engine
