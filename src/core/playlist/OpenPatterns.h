// The media formats the player offers to open, listed once: the open dialog's filters, the
// files taken from a dropped folder and the types the desktop's media controls are told.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qarn {

struct MediaFormat {
    enum Kind { Sound, Video, Playlist };
    Kind kind;
    QString extension;     // without its dot, in lower case
    QStringList mimeTypes; // none for a format the desktop has no type for
};

// In the order the dialog lists them.
const QList<MediaFormat>& mediaFormats();

// "Description (*.ext *.EXT ...)": file systems here tell case apart, and SONG.MP3 must be
// offered as well as song.mp3.
QString nameFilter(const QString& description, const QStringList& extensions);

// The open dialog's filters: every format, the sounds, the video, the playlists, then every
// file (the engine plays far more than the formats listed).
QStringList openDialogFilters();

// "*.mp3", "*.wav", ... : the open dialog's sounds and videos (playlists left out, so a folder
// that holds an album and its playlist gives each file once).
const QStringList& openDialogMediaPatterns();

// True when the file name matches one of them, whatever the letter case (as the dialog lists
// song.MP3 among "*.mp3").
bool isOpenDialogMedia(const QString& fileName);

// The order of names in a folder: letter case aside, then exactly, so it is stable.
bool nameOrderLess(const QString& a, const QString& b);

} // namespace qarn
