// The player's own files on disk: playlists and profile files, read without blocking and
// replaced atomically.
#pragma once

#include "core/settings/ProfileFile.h"
#include "platform/Files.h"

#include <QString>
#include <QStringList>

namespace qarn {

// Reads a ".qpl" file; throws FileError when it cannot be opened or read.
QStringList readQpl(const QString& fileName);

// Writes a ".qpl" file atomically; throws FileError and keeps the old file on failure.
void writeQpl(const QString& fileName, const QStringList& paths);

// Reads and parses a ".wpl" file, resolving against its own folder; throws FileError when it
// cannot be opened or read.
QStringList readWpl(const QString& fileName);

// Loads a profile file; a missing file is empty, and one that exists but cannot be read is
// empty and refuses to be saved.
ProfileFile loadProfile(const QString& fileName);

// Replaces the file atomically with the copy in memory. Throws FileError; the file on disk is
// then as before, and the copy keeps its changes.
void saveProfile(const ProfileFile& file);

} // namespace qarn
