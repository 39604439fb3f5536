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

namespace
{

/// Opens a regular file of at most maxBytes for reading; its size in `size`. A descriptor below zero,
/// with `problem` set, when it cannot.
int openRegular(const std::filesystem::path& file, std::uintmax_t maxBytes, std::string* problem,
                std::uintmax_t& size)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(problem, std::strerror(errno)), -1;
    struct stat status
    {
    };
    std::string why;
    if (::fstat(fd, &status) != 0)
        why = std::strerror(errno);
    else if (!S_ISREG(status.st_mode))
        why = "not a regular file";
    else if (static_cast<std::uintmax_t>(status.st_size) > maxBytes)
        why = "larger than " + byteCountText(maxBytes);
    if (!why.empty())
    {
        ::close(fd);
        return refuse(problem, std::move(why)), -1;
    }
    size = static_cast<std::uintmax_t>(status.st_size);
    return fd;
}

/// Reads the file from `offset` into `bytes` from index `from` until it is full or the file ends; the
/// number of bytes read, or below zero on an error.
ssize_t readAt(int fd, std::uintmax_t offset, std::string& bytes, size_t from = 0)
{
    size_t filled = from;
    while (filled < bytes.size())
    {
        const ssize_t got = ::pread(fd, bytes.data() + filled, bytes.size() - filled,
                                    static_cast<off_t>(offset + filled - from));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(filled - from);
}

/// Reads the whole file behind `fd`, of `size` bytes when opened, refusing it when it grows past maxBytes.
std::optional<std::string> readWhole(int fd, std::uintmax_t size, std::uintmax_t maxBytes,
                                     std::string* problem)
{
    std::string bytes;
    bytes.resize(static_cast<size_t>(size) + 1);
    size_t filled = 0;
    while (true)
    {
        const ssize_t got = readAt(fd, filled, bytes, filled);
        if (got < 0)
            return refuse(problem, std::strerror(errno));
        filled += static_cast<size_t>(got);
        if (filled < bytes.size())
            break;
        if (filled > maxBytes)
            return refuse(problem, "larger than " + byteCountText(maxBytes));
        bytes.resize(std::min<std::uintmax_t>(bytes.size() * 2, maxBytes + 1));
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::optional<std::string> readRegularFile(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                           std::string* problem)
{
    std::uintmax_t size = 0;
    Descriptor fd(openRegular(file, maxBytes, problem, size));
    if (fd.get() < 0)
        return std::nullopt;
    return readWhole(fd.get(), size, maxBytes, problem);
}

std::optional<FileEnds> readRegularFileEnds(const std::filesystem::path& file, std::uintmax_t maxBytes,
                                            size_t headBytes, size_t tailBytes, std::string* problem)
{
    std::uintmax_t size = 0;
    Descriptor fd(openRegular(file, maxBytes, problem, size));
    if (fd.get() < 0)
        return std::nullopt;
    FileEnds ends;
    if (size <= headBytes + tailBytes)
    {
        std::optional<std::string> whole = readWhole(fd.get(), size, maxBytes, problem);
        if (!whole)
            return std::nullopt;
        ends.head = std::move(*whole);
        ends.size = ends.head.size();
        ends.whole = true;
        return ends;
    }
    ends.size = size;
    ends.head.resize(headBytes);
    ends.tail.resize(tailBytes);
    const ssize_t head = readAt(fd.get(), 0, ends.head);
    const ssize_t tail = readAt(fd.get(), size - tailBytes, ends.tail);
    if (head < 0 || tail < 0)
        return refuse(problem, std::strerror(errno));
    ends.head.resize(static_cast<size_t>(head));
    ends.tail.resize(static_cast<size_t>(tail));
    return ends;
}

} // namespace engine
