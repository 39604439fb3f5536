// A V4L2 driver played in memory behind the camera's port: one capture device at /dev/video0 that
// answers with the format, buffers and frames a test sets, including ones no driver should give, and
// that can vanish after some frames. Every frame it fills is pure red.
#pragma once

#include "engine/platform/linux/V4l2Port.h"

#include <linux/videodev2.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

namespace fake_v4l2
{

/// What the fake driver answers.
struct Driver
{
    unsigned width = 64, height = 32;
    /// The line pitch; nothing: three bytes a pixel.
    std::optional<unsigned> pitch;
    unsigned buffers = 4;
    /// Each buffer's length; nothing: one frame.
    std::optional<unsigned> bufferLength;
    /// The dequeued frame (counted from 0) that carries badIndex and badBytesUsed.
    long lieAt = 0;
    /// The buffer index that frame names; nothing: the right one.
    std::optional<unsigned> badIndex;
    /// Bytes that frame says it filled; nothing: a whole frame.
    std::optional<unsigned> badBytesUsed;
    /// Frames delivered before the device is gone (every call then fails with ENODEV); nothing: never.
    std::optional<long> vanishAfter;
};

class Device final : public engine::V4l2Port
{
  public:
    explicit Device(Driver driver) : driver_(driver) {}

    /// Frames the camera dequeued so far.
    long dequeued() const { return dequeued_; }

    int open(const std::string& path) override
    {
        if (path != "/dev/video0")
            return fail(ENOENT);
        return kFd;
    }
    void close(int) override {}

    int ioctl(int fd, unsigned long request, void* argument) override
    {
        if (fd != kFd || gone())
            return fail(ENODEV);
        switch (request)
        {
        case VIDIOC_QUERYCAP:
            static_cast<v4l2_capability*>(argument)->capabilities =
                V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING;
            return 0;
        case VIDIOC_S_FMT:
        {
            v4l2_pix_format& pix = static_cast<v4l2_format*>(argument)->fmt.pix;
            pix.width = driver_.width;
            pix.height = driver_.height;
            pix.bytesperline = pitch();
            return 0;
        }
        case VIDIOC_REQBUFS:
            static_cast<v4l2_requestbuffers*>(argument)->count = driver_.buffers;
            return 0;
        case VIDIOC_QUERYBUF:
        {
            auto* buffer = static_cast<v4l2_buffer*>(argument);
            buffer->length = bufferLength();
            buffer->m.offset = buffer->index * bufferLength();
            return 0;
        }
        case VIDIOC_DQBUF:
            return dequeue(*static_cast<v4l2_buffer*>(argument));
        default:
            return 0;
        }
    }

    void* map(int, size_t length, std::int64_t) override
    {
        memory_.emplace_back(length);
        for (size_t i = 0; i + 2 < length; i += 3)
            memory_.back()[i] = 0xFF;
        return memory_.back().data();
    }
    void unmap(void*, size_t) override {}

    int poll(int, int) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return 1;
    }

  private:
    static constexpr int kFd = 42;

    static int fail(int error)
    {
        errno = error;
        return -1;
    }
    unsigned pitch() const { return driver_.pitch.value_or(driver_.width * 3); }
    unsigned bufferLength() const { return driver_.bufferLength.value_or(pitch() * driver_.height); }
    bool gone() const { return driver_.vanishAfter && dequeued_ >= *driver_.vanishAfter; }

    int dequeue(v4l2_buffer& buffer)
    {
        const bool lie = dequeued_ == driver_.lieAt;
        buffer.index =
            lie && driver_.badIndex ? *driver_.badIndex : static_cast<unsigned>(dequeued_ % driver_.buffers);
        buffer.bytesused = lie && driver_.badBytesUsed ? *driver_.badBytesUsed : pitch() * driver_.height;
        ++dequeued_;
        return 0;
    }

    const Driver driver_;
    std::atomic<long> dequeued_ = 0;
    std::vector<std::vector<std::uint8_t>> memory_;
};

} // namespace fake_v4l2
