#include "reports/heartbeat.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

int beatFd = -1; // the child's end of the pipe, in the child only

void send(char beat)
{
    if (beatFd < 0)
        return;
    [[maybe_unused]] const ssize_t n = write(beatFd, &beat, 1);
    if (beat == 'D') {
        close(beatFd);
        beatFd = -1;
    }
}

int exitStatus(int status)
{
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The threads of this process (0 when /proc cannot tell).
int threadCount()
{
    DIR *tasks = opendir("/proc/self/task");
    if (!tasks)
        return 0;
    int count = 0;
    while (const dirent *entry = readdir(tasks))
        count += entry->d_name[0] != '.';
    closedir(tasks);
    return count;
}

} // namespace

void Heartbeat()
{
    send('.');
}

void HeartbeatDone()
{
    send('D');
}

std::optional<int> RunWithHeartbeat(int quietLimitMs, const std::function<int()> &work)
{
    // The child runs `work`, which allocates and starts Qt: that is sound
    // only in a child of a process with one thread (before any application
    // object, as the program's --summary calls it). With more, the work is
    // done here, without the watch, rather than in a child that could hang
    // on a lock another thread held at the fork.
    if (threadCount() != 1)
        return work();
    int beats[2];
    if (pipe2(beats, O_CLOEXEC) != 0)
        return work();
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        close(beats[0]);
        close(beats[1]);
        return work();
    }
    if (child == 0) {
        close(beats[0]);
        beatFd = beats[1];
        signal(SIGPIPE, SIG_IGN); // a parent that gave up must not end the child mid-write
        const int status = work();
        HeartbeatDone();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(status);
    }
    close(beats[1]);
    bool watching = true;
    while (watching) {
        pollfd watch{beats[0], POLLIN, 0};
        const int ready = poll(&watch, 1, quietLimitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            close(beats[0]);
            kill(child, SIGKILL);
            return std::nullopt;
        }
        char got[64];
        const ssize_t n = ready < 0 ? 0 : read(beats[0], got, sizeof got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // the child is gone (or said nothing and ended)
            break;
        for (ssize_t i = 0; i < n; ++i)
            watching = watching && got[i] != 'D';
    }
    close(beats[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return 1;
    return exitStatus(status);
}
