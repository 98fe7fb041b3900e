// The pictures built into the main window, drawn in code.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace qarn {

enum class Picture {
    Play, // 23 x 23 buttons
    Pause,
    Stop,
    CdEject,
    Eject,
    Image1,   // 13 x 13 icons: transparency
    RepeatT,  // repeat on
    RepeatF,  // repeat off
    VolumeT,  // volume
    Minimity, // minimise
    Exity,    // the exit button's glyph
};

QPixmap builtinPicture(Picture which);

// A theme's button picture: a Windows bitmap of at most kMaxThemePictureSide pixels a side,
// with every pixel in the colour of its lower-left pixel left out. Anything else (no such file,
// another format under a .bmp name, a damaged or oversized bitmap) throws std::runtime_error.
QPixmap loadThemePicture(const QString& fileName);
QIcon programIcon();
// The folder list's 16 x 16 folders, closed or open; drawn once.
QIcon folderIcon(bool open);

} // namespace qarn
