// The calls the V4L2 camera makes on its device. The real port goes through libv4l2, so that any device
// format arrives as RGB24; tests put a fake driver behind the same calls, one that lies or vanishes.
#pragma once

#include "engine/platform/linux/V4l2Camera.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace engine
{

/// A V4L2 device as the camera sees it. The capture thread makes the ioctl and poll calls while the
/// stream runs; the others come from the thread that starts and stops it.
class V4l2Port
{
  public:
    virtual ~V4l2Port() = default;
    /// Opens a device node for reading and writing without blocking; a descriptor, or -1 (errno set).
    virtual int open(const std::string& path) = 0;
    virtual void close(int fd) = 0;
    /// One ioctl request; -1 with errno set when it fails.
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    /// Maps `length` bytes of a device buffer at `offset`; null when it fails.
    virtual void* map(int fd, size_t length, std::int64_t offset) = 0;
    virtual void unmap(void* start, size_t length) = 0;
    /// Waits up to `milliseconds` for a frame: more than 0 when the device has something to say, 0 on
    /// time-out, -1 with errno set.
    virtual int poll(int fd, int milliseconds) = 0;
};

/// The port over libv4l2 and the kernel's devices.
std::shared_ptr<V4l2Port> createLibv4l2Port();

/// The V4L2 camera over a port; createV4l2Camera() is this over createLibv4l2Port().
std::unique_ptr<CameraDevice> createV4l2Camera(std::shared_ptr<V4l2Port> port);

/// Largest frame the camera takes, in pixels and along either side; a device that insists on more is
/// not used (a frame is held three times over: the capture copy, the main thread's copy, the RGBA image).
constexpr int kMaxCameraFramePixels = 3840 * 2160;
constexpr int kMaxCameraFrameSide = 4096;

} // namespace engine
