// One running copy per user: an exclusive lock on a file in the user's runtime folder.
// Standard library and POSIX only: the starting copy takes it before any toolkit is loaded.
#pragma once

#include <string>

namespace qarn {

class InstanceLock {
public:
    enum class Result { Acquired, HeldByAnother, Unavailable };

    explicit InstanceLock(const std::string& folder,
                          const std::string& name = "OnlyOneCopyOfQarnPlayer");
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Never blocks. The kernel drops the lock when the process ends, even on a crash.
    Result tryAcquire();
    void release();
    const std::string& path() const { return m_path; }
    // Why the last tryAcquire gave Unavailable.
    const std::string& error() const { return m_error; }

private:
    std::string m_path;
    std::string m_error;
    int m_fd = -1;
};

} // namespace qarn
