// Runs one program and reports on stdout when it was started (wall clock, microseconds since the epoch,
// taken just before the fork) and the peak resident memory of the process (getrusage of the child):
//   start_us=1703318400123456 maxrss_kb=41236 exit=0
// The program's output goes to /dev/null unless --keep-output is given.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    int first = 1;
    bool keepOutput = false;
    if (first < argc && std::strcmp(argv[first], "--keep-output") == 0)
    {
        keepOutput = true;
        ++first;
    }
    if (first < argc && std::strcmp(argv[first], "--") == 0)
        ++first;
    if (first >= argc)
    {
        std::fputs("Usage: ravlo_runproc [--keep-output] [--] PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    using namespace std::chrono;
    long long start = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    pid_t child = fork();
    if (child < 0)
    {
        std::perror("fork");
        return 1;
    }
    if (child == 0)
    {
        if (!keepOutput)
        {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
        }
        execv(argv[first], argv + first);
        std::perror("exec");
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(child, &status, 0, &usage) < 0)
    {
        std::perror("wait4");
        return 1;
    }
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::printf("start_us=%lld maxrss_kb=%ld exit=%d\n", start, usage.ru_maxrss, code);
    return 0;
}
