// The regular-file check is made on the descriptor after opening (fstat), not on the name before it, so
// a file swapped for a FIFO or a device between a check and the open is refused as well. O_NONBLOCK only
// matters for the open of a FIFO; a regular file reads the same with it.
#include "engine/core/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine
{

namespace
{

/// Closes a descriptor when it goes out of scope.
class Descriptor
{
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

std::nullopt_t refuse(std::string* problem, std::string why)
{
    if (problem)
        *problem = std::move(why);
    return std::nullopt;
}

} // namespace

std::string byteCountText(std::uintmax_t bytes)
{
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1u << 10) && bytes % (1u << 10) == 0)
        return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                           std::string* problem)
{
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return refuse(problem, std::strerror(errno));
    struct stat status
    {
    };
    if (::fstat(fd.get(), &status) != 0)
        return refuse(problem, std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        return refuse(problem, "not a regular file");
    const std::string tooLarge = "larger than " + byteCountText(maxBytes);
    if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        return refuse(problem, tooLarge);
    std::string bytes(static_cast<size_t>(status.st_size) + 1, '\0');
    size_t filled = 0;
    while (true)
    {
        if (filled == bytes.size())
        {
            if (filled > maxBytes)
                return refuse(problem, tooLarge);
            bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, maxBytes + 1));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refuse(problem, std::strerror(errno));
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    if (filled > maxBytes)
        return refuse(problem, tooLarge);
    bytes.resize(filled);
    return bytes;
}

} // namespace engine
