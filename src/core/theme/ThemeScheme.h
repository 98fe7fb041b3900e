// A theme folder's scheme file: the panel colour, the border style, the sizes and the stacking.
#pragma once

#include <QString>
#include <QStringList>

namespace qarn {

class ProfileFile;

// The main window's background colour, which the colour key leaves out (red, green and blue
// 226), in the stored layout: red in the low byte, blue in the third.
inline constexpr quint32 kKeyColour = 14869218;

// What a scheme's Style asks of the border and the colour key. Only the exact texts count.
enum class SchemeStyle {
    None,        // no border; the colour key and the panel colour stay as they are
    Transparent, // no border, the colour key on, the panel in the key colour
    Unchanged,   // any other text
};

struct ThemeScheme {
    quint32 back = kKeyColour;                     // [Color] back
    QString style = QStringLiteral("Transparent"); // [Form] Style
    int trackBarW = 147;                           // [Sizes] TrackBarW: the position bar's width
    int trackBarH = 29;                            // [Sizes] TrackBarH: its height
    int space = 1;                                 // [Sizes] Space: the gap in the button row
    bool isOnTop = false;                          // [Form] IsOnTop

    // Missing keys and numbers that are no integers give the defaults above. Sizes are held
    // within the ranges below, so no scheme makes the window unusable; a colour keeps its low
    // 24 bits.
    static ThemeScheme read(const ProfileFile& file);
    SchemeStyle styleKind() const;
};

// The ranges a scheme's sizes are held in.
inline constexpr int kTrackBarMinWidth = 24;
inline constexpr int kTrackBarMaxWidth = 800;
inline constexpr int kTrackBarMinHeight = 16;
inline constexpr int kTrackBarMaxHeight = 120;
inline constexpr int kMaxSpace = 32;

// A theme's button pictures, in the order they are loaded: Play, Pause, Stop, Eject, CdEject.
inline const QStringList kThemePictureNames{"play.bmp", "pause.bmp", "stop.bmp", "eject.bmp",
                                            "cdeject.bmp"};
inline constexpr char kSchemeFileName[] = "scheme.INI";

// A button picture larger than this on either side is refused (it would swamp the window).
inline constexpr int kMaxThemePictureSide = 64;
inline constexpr qint64 kMaxThemePictureBytes = 256 * 1024;

} // namespace qarn
