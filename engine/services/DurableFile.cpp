/*
 * Creates files that count as written only once write, fsync and close have all succeeded, and
 * names and clears the temporaries used on the way. A durable writer takes a name from
 * temporaryFileFor, fills it with writeNewFileSynced, does the rename itself and then calls
 * syncFolder so that the new name reaches the disk too. The process id in the name lets
 * removeStaleTemporaries tell later whether the writer still runs.
 */
#include "engine/services/DurableFile.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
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
            // A write that returns 0 sets no errno, so one is supplied for the caller's strerror.
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        // write may take fewer bytes than it was given; the loop goes on with the rest.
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
    // O_EXCL refuses an existing file, and the return below comes before the unlink, so a file
    // made by someone else is not deleted.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return std::strerror(errno);
    std::string failure;
    bool written = true;
    for (std::string_view part : parts)
        written = written && writeAll(fd, part);
    if (!written || ::fsync(fd) != 0)
        failure = std::strerror(errno);
    // close can still report a failed write, but an earlier failure keeps its own message.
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

namespace
{

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr auto kAbandonedAfter = std::chrono::hours(1);

/// The writing process of a temporary file's name, or 0 when the name is not one.
pid_t writerOf(std::string_view name, std::string_view lead)
{
    const size_t mark = name.rfind(kTemporaryMark);
    // The last mark counts, and it must lie beyond the lead: "a.tmp-b.tmp-42" gives 42.
    if (name.substr(0, lead.size()) != lead || mark == std::string_view::npos || mark < lead.size())
        return 0;
    const std::string digits(name.substr(mark + kTemporaryMark.size()));
    char* end = nullptr;
    const long pid = std::strtol(digits.c_str(), &end, 10);
    return !digits.empty() && *end == '\0' && pid > 0 ? static_cast<pid_t>(pid) : 0;
}

} // namespace

std::filesystem::path temporaryFileFor(const std::filesystem::path& file, std::string_view lead)
{
    return file.parent_path() / (std::string(lead) + file.filename().string() + std::string(kTemporaryMark) +
                                 std::to_string(::getpid()));
}

void removeStaleTemporaries(const std::filesystem::path& folder, std::string_view lead)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    {
        const pid_t writer = writerOf(it->path().filename().string(), lead);
        std::error_code entryError;
        if (writer == 0 || !it->is_regular_file(entryError))
            continue;
        // Signal 0 only probes for the process. Failure with EPERM means it exists under another
        // user, so ESRCH alone counts as gone.
        const bool gone = writer != ::getpid() && ::kill(writer, 0) != 0 && errno == ESRCH;
        const fs::file_time_type written = it->last_write_time(entryError);
        if (gone || (!entryError && now - written > kAbandonedAfter))
            fs::remove(it->path(), entryError);
    }
}

} // namespace engine
