// Whole files on this system: read without blocking, replaced without leaving a truncated file,
// and the readability test.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <stdexcept>

namespace qarn {

// A file could not be opened, read or written; what() names the file and the reason.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Replaces fileName with data: writes a temporary file in the same folder, flushes it to disk
// and renames it over the old file. A symbolic link is followed, so the link stays a link.
// On failure the old file is untouched, the temporary file is removed, and FileError is thrown.
// A file that exists but may not be written (its mode forbids it) is refused too, as a direct
// write would be.
// Each save first removes the temporary files an earlier, killed save of the same file left.
void writeFileAtomically(const QString& fileName, QByteArrayView data);

// Removes the temporary files that saves of fileName left behind when the process was killed
// between creating and renaming them; returns how many. Only plain files of this user that
// carry the temporary names of writeFileAtomically are touched.
int removeStaleTemporaries(const QString& fileName);

// The whole content of a regular file of at most maxBytes. A named pipe, a device or a folder is
// refused without waiting on it, and so is a larger file; FileError says why.
QByteArray readRegularFile(const QString& fileName, qint64 maxBytes);

// What a path names, without opening it; all false for a path that names nothing.
struct FileStatus {
    bool exists = false;
    bool isFolder = false;
    bool isRegular = false;
    qint64 size = 0;
};
FileStatus fileStatus(const QString& path);

// Paths here are text as PathBytes.h converts it, so a name that is not UTF-8 reaches the file
// system as the bytes it was read as.

// True when path names something that can be opened for reading as a file (not a folder).
// The empty path gives false. Never blocks, not even on a FIFO.
bool IsReadableFile(const QString& path);

} // namespace qarn
