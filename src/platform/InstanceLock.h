// One running copy per user: an exclusive lock on a file in the user's runtime folder.
#pragma once

#include <QString>

namespace qarn {

class InstanceLock {
public:
    enum class Result { Acquired, HeldByAnother, Unavailable };

    explicit InstanceLock(const QString& folder, const QString& name = "OnlyOneCopyOfQarnPlayer");
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never blocks. The kernel drops the lock when the process ends, even on a crash.
    Result tryAcquire();
    void release();
    QString path() const { return m_path; }
    // Why the last tryAcquire gave Unavailable.
    QString error() const { return m_error; }

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};

} // namespace qarn
