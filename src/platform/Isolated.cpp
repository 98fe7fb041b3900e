// Work in a forked copy of the process, its answer read back through a pipe.
#include "platform/Isolated.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QARN_SANITIZED 1
#endif
#elif defined(__SANITIZE_ADDRESS__)
#define QARN_SANITIZED 1
#endif
#ifdef QARN_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

namespace qarn {

namespace {

// The address space this process maps now, from /proc; 0 when it cannot be read.
qint64 mappedBytes() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    return std::strtoll(text, nullptr, 10) * ::sysconf(_SC_PAGESIZE);
}

void limitMemory(qint64 memoryBytes) {
    const qint64 mapped = mappedBytes();
    if (memoryBytes <= 0 || mapped <= 0)
        return;
    // Counted from what the copy inherits (the libraries, a sanitizer's reserved shadow), so
    // the bound is on what the work itself takes.
    const rlimit limit{rlim_t(mapped + memoryBytes), rlim_t(mapped + memoryBytes)};
    ::setrlimit(RLIMIT_AS, &limit);
}

[[noreturn]] void runChild(const std::function<QByteArray()>& work, int out, qint64 memoryBytes) {
    // A crash here is the expected failure: it ends this copy quietly, without the handlers the
    // player or a test harness installed, and the library's complaints are not shown.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        std::signal(sig, SIG_DFL);
#ifdef QARN_SANITIZED
    __sanitizer_set_death_callback(nullptr);
#endif
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0)
        ::dup2(null, STDERR_FILENO);
    limitMemory(memoryBytes);
    QByteArray result;
    // An exception must not unwind into the caller's frames: the copy would go on running the
    // caller's code (a second player) after its catch.
    try {
        result = work();
    } catch (...) {
        ::_exit(1);
    }
    qsizetype done = 0;
    while (done < result.size()) {
        const ssize_t n = ::write(out, result.constData() + done, size_t(result.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(1);
        done += n;
    }
    ::_exit(0);
}

} // namespace

std::optional<QByteArray> runIsolated(const std::function<QByteArray()>& work, int timeoutMs,
                                      qint64 memoryBytes) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return std::nullopt;
    }
    if (pid == 0) {
        ::close(fds[0]);
        runChild(work, fds[1], memoryBytes);
    }
    ::close(fds[1]);

    QByteArray result;
    bool complete = false;
    const QDeadlineTimer deadline(timeoutMs);
    char buffer[65536];
    for (;;) {
        pollfd p{fds[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, int(deadline.remainingTime()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break; // the deadline passed
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            complete = n == 0;
            break;
        }
        result.append(buffer, qsizetype(n));
    }
    ::close(fds[0]);
    if (!complete)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

} // namespace qarn
