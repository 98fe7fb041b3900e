// The single-instance lock: flock on a file in the per-user runtime folder.
#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {

InstanceLock::InstanceLock(const std::string& folder, const std::string& name)
    : m_path(folder.empty() ? std::string() : folder + '/' + name) {}

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::Result InstanceLock::tryAcquire() {
    m_error.clear();
    if (m_path.empty()) {
        m_error = "no private runtime folder";
        return Result::Unavailable;
    }
    if (m_fd < 0) {
        // Close-on-exec: helper processes must not keep the lock after the player ends.
        m_fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_error = "cannot open " + m_path + ": " + std::strerror(errno);
            return Result::Unavailable;
        }
        // A file put there by someone else (root can open it anyway) is not our lock.
        struct stat st {};
        if (::fstat(m_fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(m_fd);
            m_fd = -1;
            m_error = m_path + " is not a lock file of this user";
            return Result::Unavailable;
        }
    }
    if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
        return Result::Acquired;
    const int error = errno;
    ::close(m_fd);
    m_fd = -1;
    if (error == EWOULDBLOCK)
        return Result::HeldByAnother;
    m_error = "cannot lock " + m_path + ": " + std::strerror(error);
    return Result::Unavailable;
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace qarn
