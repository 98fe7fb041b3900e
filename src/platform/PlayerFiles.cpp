// Playlists and profile files read and written through the whole-file functions.
#include "platform/PlayerFiles.h"

#include "core/playlist/PlaylistFile.h"

#include <QFileInfo>

namespace qarn {

QStringList readQpl(const QString& fileName) {
    return splitPlaylistLines(readRegularFile(fileName, kMaxPlaylistBytes));
}

void writeQpl(const QString& fileName, const QStringList& paths) {
    writeFileAtomically(fileName, formatQpl(paths));
}

QStringList readWpl(const QString& fileName) {
    return parseWpl(readRegularFile(fileName, kMaxPlaylistBytes),
                    QFileInfo(fileName).absolutePath());
}

ProfileFile loadProfile(const QString& fileName) {
    // Asked of the file system as the name's own bytes: Qt's own test would look for a name
    // that is not UTF-8 (a theme folder in Windows-1251) under another name.
    if (!fileStatus(fileName).exists)
        return ProfileFile(fileName, QByteArray());
    try {
        return ProfileFile(fileName, readRegularFile(fileName, kMaxProfileBytes));
    } catch (const FileError& e) {
        return ProfileFile::unreadable(fileName, QString::fromStdString(e.what()));
    }
}

void saveProfile(const ProfileFile& file) {
    if (!file.unreadableReason().isEmpty())
        throw FileError(file.unreadableReason().toStdString());
    writeFileAtomically(file.fileName(), file.toBytes());
}

} // namespace qarn
