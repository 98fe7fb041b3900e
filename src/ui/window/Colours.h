// Colours as the window's stored layout and the theme files give them.
#pragma once

#include <QColor>

namespace qarn {

// A colour stored the system's way: red in the low byte, blue in the third.
inline QColor storedColour(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace qarn
