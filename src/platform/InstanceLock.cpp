// The single-instance lock: flock on a file in the per-user runtime folder.
#include "platform/InstanceLock.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace qarn {

InstanceLock::InstanceLock(const QString& folder, const QString& name)
    : m_path(folder.isEmpty() ? QString() : folder + '/' + name) {}

InstanceLock::~InstanceLock() {
    release();
}

InstanceLock::Result InstanceLock::tryAcquire() {
    m_error.clear();
    if (m_path.isEmpty()) {
        m_error = QStringLiteral("no private runtime folder");
        return Result::Unavailable;
    }
    if (m_fd < 0) {
        m_fd = ::open(QFile::encodeName(m_path).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (m_fd < 0) {
            m_error = QStringLiteral("cannot open %1: %2")
                          .arg(m_path, QString::fromLocal8Bit(std::strerror(errno)));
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
    m_error = QStringLiteral("cannot lock %1: %2")
                  .arg(m_path, QString::fromLocal8Bit(std::strerror(error)));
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
