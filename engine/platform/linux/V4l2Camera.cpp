// The real camera over V4L2, through a port (engine/platform/linux/V4l2Port.h; libv4l2 in the game, so
// that any device format arrives as RGB24). start() takes the first of /dev/video0..9 that captures and
// streams, asks for the requested size and frame rate (the device picks what it can), and runs a capture
// thread over memory-mapped buffers. The thread copies each frame into a back buffer under a mutex;
// latest() swaps it out on the main thread and turns it into RGBA there, so the thread never waits for
// the game.
//
// The driver is outside data: every field it returns is checked against what was negotiated before it is
// used. A size beyond kMaxCameraFramePixels, a line pitch shorter than a row or far longer, too many or
// too small buffers make the device unusable (a log line, then the next device); a frame naming a buffer
// that was not handed out, or more bytes than its buffer, or fewer than a frame, stops the stream with a
// log line, as a device that vanishes does. A stopped stream delivers no new frames.
#include "engine/platform/linux/V4l2Camera.h"
#include "engine/platform/linux/V4l2Port.h"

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
/// Most buffers a driver may hand out for the four asked for.
constexpr unsigned kMostBuffers = 32;
/// Bytes a line may carry beyond twice its pixels (drivers align lines, never by more than this).
constexpr size_t kMostLinePadding = 1024;
constexpr int kPollMilliseconds = 100;

class Libv4l2Port final : public V4l2Port
{
  public:
    int open(const std::string& path) override { return v4l2_open(path.c_str(), O_RDWR | O_NONBLOCK); }
    void close(int fd) override { v4l2_close(fd); }
    int ioctl(int fd, unsigned long request, void* argument) override
    {
        return v4l2_ioctl(fd, request, argument);
    }
    void* map(int fd, size_t length, std::int64_t offset) override
    {
        void* start = v4l2_mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
        return start == MAP_FAILED ? nullptr : start;
    }
    void unmap(void* start, size_t length) override { v4l2_munmap(start, length); }
    int poll(int fd, int milliseconds) override
    {
        pollfd ready{fd, POLLIN, 0};
        return ::poll(&ready, 1, milliseconds);
    }
};

std::string sizeText(unsigned width, unsigned height)
{
    return std::to_string(width) + "x" + std::to_string(height);
}

/// Why the negotiated format cannot be used; empty when it can.
std::string formatProblem(const v4l2_pix_format& pix)
{
    if (pix.pixelformat != V4L2_PIX_FMT_RGB24)
        return "no RGB24 frames";
    const std::uint64_t pixels = std::uint64_t{pix.width} * pix.height;
    if (pix.width == 0 || pix.height == 0 || pix.width > kMaxCameraFrameSide ||
        pix.height > kMaxCameraFrameSide || pixels > static_cast<std::uint64_t>(kMaxCameraFramePixels))
        return "a " + sizeText(pix.width, pix.height) + " frame";
    const size_t row = static_cast<size_t>(pix.width) * 3;
    if (pix.bytesperline < row || pix.bytesperline > 2 * row + kMostLinePadding)
        return "a line pitch of " + std::to_string(pix.bytesperline) + " bytes for " +
               std::to_string(pix.width) + " pixels";
    return {};
}

class V4l2Stream final : public CameraStream
{
  public:
    V4l2Stream(std::shared_ptr<V4l2Port> port, int width, int height, int fps)
        : port_(std::move(port)), width_(width), height_(height), fps_(fps)
    {
    }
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
        image_.rgba.resize(Image::byteCount(frameWidth_, frameHeight_));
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
        void* start = nullptr;
        size_t length = 0;
    };

    int control(unsigned long request, void* argument)
    {
        int result;
        do
            result = port_->ioctl(fd_, request, argument);
        while (result < 0 && errno == EINTR);
        return result;
    }

    bool openFirstDevice()
    {
        for (int index = 0; index < kDevicesTried; ++index)
        {
            const std::string path = "/dev/video" + std::to_string(index);
            fd_ = port_->open(path);
            if (fd_ < 0)
                continue;
            if (configure(path))
            {
                log::info("Camera: " + path + " delivers " + std::to_string(frameWidth_) + "x" +
                          std::to_string(frameHeight_));
                return true;
            }
            closeDevice();
        }
        return false;
    }

    /// Logs that the device at `path` answered `what`, and refuses it.
    static bool nonsense(const std::string& path, const std::string& what)
    {
        log::error("Camera: " + path + " reports " + what + "; not used");
        return false;
    }

    bool configure(const std::string& path)
    {
        v4l2_capability capability{};
        if (control(VIDIOC_QUERYCAP, &capability) < 0)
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
        if (control(VIDIOC_S_FMT, &format) < 0)
            return false;
        if (std::string problem = formatProblem(format.fmt.pix); !problem.empty())
            return nonsense(path, problem);
        frameWidth_ = static_cast<int>(format.fmt.pix.width);
        frameHeight_ = static_cast<int>(format.fmt.pix.height);
        stride_ = format.fmt.pix.bytesperline;
        frameBytes_ = stride_ * static_cast<size_t>(frameHeight_);

        v4l2_streamparm rate{};
        rate.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        rate.parm.capture.timeperframe = {1, static_cast<unsigned>(std::max(1, fps_))};
        control(VIDIOC_S_PARM, &rate); // a request only: many devices keep their own rate

        v4l2_requestbuffers request{};
        request.count = kBufferCount;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        if (control(VIDIOC_REQBUFS, &request) < 0 || request.count == 0)
            return false;
        if (request.count > kMostBuffers)
            return nonsense(path, std::to_string(request.count) + " buffers");
        for (unsigned i = 0; i < request.count; ++i)
        {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (control(VIDIOC_QUERYBUF, &buffer) < 0)
                return false;
            if (buffer.index != i || buffer.length < frameBytes_)
                return nonsense(path, "buffer " + std::to_string(buffer.index) + " of " +
                                          std::to_string(buffer.length) + " bytes for a frame of " +
                                          std::to_string(frameBytes_));
            Mapping mapping{port_->map(fd_, buffer.length, buffer.m.offset), buffer.length};
            if (!mapping.start)
                return false;
            mappings_.push_back(mapping);
            if (control(VIDIOC_QBUF, &buffer) < 0)
                return false;
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (control(VIDIOC_STREAMON, &type) < 0)
            return false;
        streaming_ = true;
        return true;
    }

    void closeDevice()
    {
        if (streaming_)
        {
            v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            control(VIDIOC_STREAMOFF, &type);
            streaming_ = false;
        }
        for (const Mapping& mapping : mappings_)
            port_->unmap(mapping.start, mapping.length);
        mappings_.clear();
        if (fd_ >= 0)
            port_->close(fd_);
        fd_ = -1;
    }

    /// Ends the capture thread with an error line; the stream no longer plays.
    void fail(const std::string& why)
    {
        log::error("Camera: capture stopped: " + why);
        failed_ = true;
    }

    /// Why a dequeued buffer cannot be a frame of the negotiated format; empty when it can.
    std::string frameProblem(const v4l2_buffer& buffer) const
    {
        if (buffer.index >= mappings_.size())
            return "the device returned buffer " + std::to_string(buffer.index) + " of " +
                   std::to_string(mappings_.size());
        const size_t used = buffer.bytesused ? buffer.bytesused : mappings_[buffer.index].length;
        if (used > mappings_[buffer.index].length || used < frameBytes_)
            return "the device filled " + std::to_string(used) + " bytes of a " +
                   std::to_string(mappings_[buffer.index].length) + "-byte buffer for a frame of " +
                   std::to_string(frameBytes_);
        return {};
    }

    void capture()
    {
        while (running_)
        {
            const int polled = port_->poll(fd_, kPollMilliseconds);
            if (polled == 0 || (polled < 0 && errno == EINTR))
                continue;
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (polled < 0 || control(VIDIOC_DQBUF, &buffer) < 0)
            {
                if (errno == EAGAIN)
                    continue;
                return fail(std::strerror(errno));
            }
            if (std::string problem = frameProblem(buffer); !problem.empty())
                return fail(problem);
            if (!(buffer.flags & V4L2_BUF_FLAG_ERROR))
            {
                std::lock_guard lock(mutex_);
                back_.assign(static_cast<const std::uint8_t*>(mappings_[buffer.index].start),
                             static_cast<const std::uint8_t*>(mappings_[buffer.index].start) + frameBytes_);
                backFresh_ = true;
                ++frameNumber_;
            }
            control(VIDIOC_QBUF, &buffer);
        }
    }

    const std::shared_ptr<V4l2Port> port_;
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
    explicit V4l2Camera(std::shared_ptr<V4l2Port> port) : port_(std::move(port)) {}

    std::unique_ptr<CameraStream> open(int width, int height, int fps) override
    {
        return std::make_unique<V4l2Stream>(port_, width, height, fps);
    }

  private:
    std::shared_ptr<V4l2Port> port_;
};

} // namespace

std::shared_ptr<V4l2Port> createLibv4l2Port()
{
    return std::make_shared<Libv4l2Port>();
}

std::unique_ptr<CameraDevice> createV4l2Camera(std::shared_ptr<V4l2Port> port)
{
    return std::make_unique<V4l2Camera>(std::move(port));
}

std::unique_ptr<CameraDevice> createV4l2Camera()
{
    return createV4l2Camera(createLibv4l2Port());
}

} // namespace engine
