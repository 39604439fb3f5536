#include "engine/services/DurableFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace engine
{

namespace
{

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

std::string writeNewFileSynced(const std::filesystem::path& path, std::string_view bytes)
{
    return writeNewFileSynced(path, {bytes});
}

std::string writeNewFileSynced(const std::filesystem::path& path,
                               std::initializer_list<std::string_view> parts)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::string failure;
    bool written = true;
    for (std::string_view part : parts)
        written = written && writeAll(fd, part);
    if (!written || ::fsync(fd) != 0)
        failure = std::strerror(errno);
    if (::close(fd) != 0 && failure.empty())
        failure = std::strerror(errno);
    if (!failure.empty())
        ::unlink(path.c_str());
    return failure;
}

void syncFolder(const std::filesystem::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace engine
