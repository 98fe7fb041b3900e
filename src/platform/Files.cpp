// Whole-file reads and atomic replacement (temporary file, fsync, rename).
#include "platform/Files.h"

#include "core/paths/PathBytes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {

namespace {

[[noreturn]] void fail(const QString& what, const QString& fileName, int error) {
    throw FileError(QStringLiteral("%1 \"%2\": %3")
                        .arg(what, fileName, QString::fromLocal8Bit(std::strerror(error)))
                        .toStdString());
}

bool writeAll(int fd, const char* data, qsizetype size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Resolves a chain of symbolic links so the rename replaces the file they point to.
QString finalTarget(const QString& fileName) {
    QFileInfo info(fileName);
    for (int hops = 0; info.isSymLink() && hops < 40; ++hops)
        info.setFile(info.symLinkTarget());
    return info.isSymLink() ? fileName : info.filePath();
}

// ".<name>.<8 hex digits>.tmp": the temporary files writeFileAtomically makes for <name>.
bool isTemporaryOf(const QByteArray& entry, const QByteArray& base) {
    const QByteArray prefix = '.' + base + '.';
    if (entry.size() != prefix.size() + 8 + 4 || !entry.startsWith(prefix) ||
        !entry.endsWith(".tmp"))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + 8; ++i) {
        const char c = entry[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

} // namespace

int removeStaleTemporaries(const QString& fileName) {
    const QString target = finalTarget(fileName);
    const qsizetype slash = target.lastIndexOf(u'/');
    const QByteArray folder =
        pathToBytes(slash >= 0 ? target.left(slash + 1) : QStringLiteral("./"));
    const QByteArray base = pathToBytes(target.mid(slash + 1));
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return 0;
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray entry(e->d_name);
        if (!isTemporaryOf(entry, base))
            continue;
        // Only plain files of our own: a link or a folder of that name is someone else's.
        struct stat st {};
        const QByteArray path = folder + entry;
        if (::lstat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && ::unlink(path.constData()) == 0)
            ++removed;
    }
    ::closedir(dir);
    return removed;
}

void writeFileAtomically(const QString& fileName, QByteArrayView data) {
    // Left by a save that was killed halfway; this file is ours to write now.
    removeStaleTemporaries(fileName);
    const QString target = finalTarget(fileName);
    const QByteArray targetName = pathToBytes(target);
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = slash >= 0 ? target.left(slash + 1) : QString();
    const QString base = target.mid(slash + 1);
    if (::access(targetName.constData(), F_OK) == 0 && ::access(targetName.constData(), W_OK) != 0)
        fail(QStringLiteral("Cannot write"), fileName, errno);

    // Created with 0666 so the umask applies as for any new file; an existing file's mode is
    // copied below.
    int fd = -1;
    QByteArray tempName;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempName =
            pathToBytes(QStringLiteral("%1.%2.%3.tmp")
                            .arg(folder, base)
                            .arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0')));
        fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        fail(QStringLiteral("Cannot create a file beside"), fileName, errno);

    auto abandon = [&](const char* what) {
        const int error = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        fail(QString::fromLatin1(what), fileName, error);
    };

    if (!writeAll(fd, data.data(), data.size()))
        abandon("Cannot write");
    struct stat old {};
    if (::stat(targetName.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::fchmod(fd, old.st_mode & 07777); // best effort: the content matters more than the mode
    if (::fsync(fd) != 0)
        abandon("Cannot flush");
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        fail(QStringLiteral("Cannot write"), fileName, error);
    }
    if (::rename(tempName.constData(), targetName.constData()) != 0) {
        const int error = errno;
        ::unlink(tempName.constData());
        fail(QStringLiteral("Cannot replace"), fileName, error);
    }
    // Makes the rename itself durable; the new content is already in place, so a failure here
    // is not reported.
    const int dirFd =
        ::open(pathToBytes(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
               O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

QByteArray readRegularFile(const QString& fileName, qint64 maxBytes) {
    auto refuse = [&](const QString& why) {
        throw FileError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(fileName, why).toStdString());
    };
    // Non-blocking, so a named pipe with no writer cannot stall the caller.
    const int fd = ::open(pathToBytes(fileName).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        refuse(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        refuse(QStringLiteral("not a regular file"));
    }
    if (st.st_size > maxBytes) {
        ::close(fd);
        refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    }
    // Sized by the file, not by the cap: a one-line playlist must not reserve the whole cap.
    // One byte more than the size shows a file that grew meanwhile; it is read up to the cap.
    QByteArray bytes;
    qint64 want = std::min<qint64>(st.st_size + 1, maxBytes + 1);
    qint64 got = 0;
    for (;;) {
        bytes.resize(qsizetype(want));
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(want - got));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            refuse(QString::fromLocal8Bit(std::strerror(error)));
        }
        got += n;
        if (n == 0 || got > maxBytes)
            break;
        if (got == want)
            want = std::min<qint64>(want * 2, maxBytes + 1);
    }
    ::close(fd);
    if (got > maxBytes)
        refuse(QStringLiteral("larger than %1 bytes").arg(maxBytes));
    bytes.truncate(qsizetype(got));
    return bytes;
}

FileStatus fileStatus(const QString& path) {
    FileStatus status;
    struct stat st {};
    if (path.isEmpty() || ::stat(pathToBytes(path).constData(), &st) != 0)
        return status;
    status.exists = true;
    status.isFolder = S_ISDIR(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.size = st.st_size;
    return status;
}

bool IsReadableFile(const QString& path) {
    if (path.isEmpty())
        return false;
    // O_NONBLOCK keeps a FIFO without a writer from stalling the caller.
    const int fd = ::open(pathToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool readable = ::fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    ::close(fd);
    return readable;
}

} // namespace qarn
