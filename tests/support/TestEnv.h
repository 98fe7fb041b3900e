// Shared helpers for the tests: a private runtime folder and temporary fixture folders.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace qarn::test {

// Points XDG_RUNTIME_DIR at a fresh private folder (mode 0700) unless the caller set one,
// so Qt and our instance lock never touch /tmp/runtime-root.
void ensurePrivateRuntimeDir();

// A file's whole content written (replacing it) or read; "<missing>" when it cannot be read.
void writeBytes(const QString& fileName, const QByteArray& bytes);
QByteArray readBytes(const QString& fileName);

// Path of an executable looked up on PATH, or empty.
QString findTool(const QString& name);

// Removes a folder and all in it by the file system's bytes, giving folders back their write
// bits first: QTemporaryDir can neither name a file whose name is not in the locale's encoding
// nor empty a read-only folder (unless run by root). True when nothing is left.
bool removeTree(const QString& path);

// A program folder's files as the player sees them (links followed), relative to it and sorted,
// without what a run of a writable folder leaves there (settings, last playlist, temporaries).
QStringList programFolderFiles(const QString& dir);

} // namespace qarn::test
