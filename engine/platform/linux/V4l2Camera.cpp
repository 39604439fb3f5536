// The real camera over V4L2, through libv4l2 so that any device format arrives as RGB24. start() takes
// the first of /dev/video0..9 that captures and streams, asks for the requested size and frame rate
// (the device picks what it can), and runs a capture thread over memory-mapped buffers. The thread
// copies each frame into a back buffer under a mutex; latest() swaps it out on the main thread and turns
// it into RGBA there, so the thread never waits for the game.
#include "engine/platform/linux/V4l2Camera.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine
{

namespace
{

constexpr int kDevicesTried = 10;
constexpr unsigned kBufferCount = 4;
constexpr int kPollMilliseconds = 100;

int control(int fd, unsigned long request, void* argument)
{
    int result;
    do
        result = v4l2_ioctl(fd, request, argument);
    while (result < 0 && errno == EINTR);
    return result;
}

class V4l2Stream final : public CameraStream
{
  public:
    V4l2Stream(int width, int height, int fps) : width_(width), height_(height), fps_(fps) {}
    ~V4l2Stream() override { stop(); }

    void start() override
    {
        if (running_)
            return;
        if (!openFirstDevice())
        {
            log::info("Camera: no camera found");
            return;
        }
        {
            std::lock_guard lock(mutex_);
            backFresh_ = false;
        }
        failed_ = false;
        running_ = true;
        thread_ = std::thread([this] { capture(); });
    }

    void stop() override
    {
        if (!running_)
            return;
        running_ = false;
        thread_.join();
        closeDevice();
    }

    bool isPlaying() const override { return running_ && !failed_; }
    int rotationAngle() const override { return 0; }
    long frameNumber() const override { return frameNumber_; }

    const Image& latest() override
    {
        {
            std::lock_guard lock(mutex_);
            if (!backFresh_ || back_.size() < frameBytes_)
                return image_;
            front_.swap(back_);
            backFresh_ = false;
        }
        image_.width = frameWidth_;
        image_.height = frameHeight_;
        image_.rgba.resize(static_cast<size_t>(frameWidth_) * frameHeight_ * 4);
        for (int y = 0; y < frameHeight_; ++y)
        {
            const std::uint8_t* in = front_.data() + static_cast<size_t>(y) * stride_;
            std::uint8_t* out = image_.pixel(0, y);
            for (int x = 0; x < frameWidth_; ++x, in += 3, out += 4)
            {
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = 255;
            }
        }
        return image_;
    }

  private:
    struct Mapping
    {
        void* start = MAP_FAILED;
        size_t length = 0;
    };

    bool openFirstDevice()
    {
        for (int index = 0; index < kDevicesTried; ++index)
        {
            const std::string path = "/dev/video" + std::to_string(index);
            fd_ = v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK);
            if (fd_ < 0)
                continue;
            if (configure())
            {
                log::info("Camera: " + path + " delivers " + std::to_string(frameWidth_) + "x" +
                          std::to_string(frameHeight_));
                return true;
            }
            closeDevice();
        }
        return false;
    }

    bool configure()
    {
        v4l2_capability capability{};
        if (control(fd_, VIDIOC_QUERYCAP, &capability) < 0)
            return false;
        const unsigned caps =
            capability.capabilities & V4L2_CAP_DEVICE_CAPS ? capability.device_caps : capability.capabilities;
        if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
            return false;

        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = static_cast<unsigned>(width_);
        format.fmt.pix.height = static_cast<unsigned>(height_);
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_RGB24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        if (control(fd_, VIDIOC_S_FMT, &format) < 0 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_RGB24 ||
            format.fmt.pix.width == 0 || format.fmt.pix.height == 0)
            return false;
        frameWidth_ = static_cast<int>(format.fmt.pix.width);
        frameHeight_ = static_cast<int>(format.fmt.pix.height);
        stride_ = std::max<size_t>(format.fmt.pix.bytesperline, static_cast<size_t>(frameWidth_) * 3);
        frameBytes_ = stride_ * static_cast<size_t>(frameHeight_);

        v4l2_streamparm rate{};
        rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        rate.parm.capture.timeperframe = {1, static_cast<unsigned>(std::max(1, fps_))};
        control(fd_, VIDIOC_S_PARM, &rate); // a request only: many devices keep their own rate

        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (control(fd_, VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
            return false;
        for (unsigned i = 0; i < request.count; ++i)
        {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (control(fd_, VIDIOC_QUERYBUF, &buffer) < 0)
                return false;
            Mapping mapping{
                v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset),
                buffer.length};
            if (mapping.start == MAP_FAILED)
                return false;
            mappings_.push_back(mapping);
            if (control(fd_, VIDIOC_QBUF, &buffer) < 0)
                return false;
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (control(fd_, VIDIOC_STREAMON, &type) < 0)
            return false;
        streaming_ = true;
        return true;
    }

    void closeDevice()
    {
        if (streaming_)
        {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            control(fd_, VIDIOC_STREAMOFF, &type);
            streaming_ = false;
        }
        for (const Mapping& mapping : mappings_)
            v4l2_munmap(mapping.start, mapping.length);
        mappings_.clear();
        if (fd_ >= 0)
            v4l2_close(fd_);
        fd_ = -1;
    }

    void capture()
    {
        while (running_)
        {
            pollfd ready{fd_, POLLIN, 0};
            const int polled = poll(&ready, 1, kPollMilliseconds);
            if (polled == 0 || (polled < 0 && errno == EINTR))
                continue;
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (polled < 0 || control(fd_, VIDIOC_DQBUF, &buffer) < 0)
            {
                if (errno == EAGAIN)
                    continue;
                log::error(std::string("Camera: capture stopped: ") + std::strerror(errno));
                failed_ = true;
                return;
            }
            {
                const auto* data = static_cast<const std::uint8_t*>(mappings_[buffer.index].start);
                const size_t used = std::min<size_t>(buffer.bytesused ? buffer.bytesused : buffer.length,
                                                     mappings_[buffer.index].length);
                std::lock_guard lock(mutex_);
                back_.assign(frameBytes_, 0);
                std::memcpy(back_.data(), data, std::min(used, frameBytes_));
                backFresh_ = true;
            }
            ++frameNumber_;
            control(fd_, VIDIOC_QBUF, &buffer);
        }
    }

    const int width_, height_, fps_;
    int fd_ = -1;
    bool streaming_ = false;
    std::vector<Mapping> mappings_;
    int frameWidth_ = 0, frameHeight_ = 0;
    size_t stride_ = 0, frameBytes_ = 0;

    std::thread thread_;
    std::atomic<bool> running_ = false;
    /// The capture thread ended on a device error (unplugged camera).
    std::atomic<bool> failed_ = false;
    std::atomic<long> frameNumber_ = 0;
    std::mutex mutex_;
    std::vector<std::uint8_t> back_;
    bool backFresh_ = false;
    std::vector<std::uint8_t> front_;
    Image image_;
};

class V4l2Camera final : public CameraDevice
{
  public:
    std::unique_ptr<CameraStream> open(int width, int height, int fps) override
    {
        return std::make_unique<V4l2Stream>(width, height, fps);
    }
};

} // namespace

std::unique_ptr<CameraDevice> createV4l2Camera()
{
    return std::make_unique<V4l2Camera>();
}

} // namespace engine
