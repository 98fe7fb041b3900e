// The media kinds the open dialog offers, for files found inside a dropped folder.
#pragma once

#include <QString>
#include <QStringList>

namespace qarn {

// "*.mp3", "*.wav", ... : the open dialog's sounds and videos (playlists left out, so a folder
// that holds an album and its playlist gives each file once).
const QStringList& openDialogMediaPatterns();

// True when the file name matches one of them, whatever the letter case (as the dialog lists
// song.MP3 among "*.mp3").
bool isOpenDialogMedia(const QString& fileName);

// The order of names in a folder: letter case aside, then exactly, so it is stable.
bool nameOrderLess(const QString& a, const QString& b);

} // namespace qarn
