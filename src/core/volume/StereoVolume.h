// The system volume as the player keeps it: both channels packed in one 32-bit value.
#pragma once

#include <QtGlobal>

namespace qarn {

// The left channel's level in the low word, the right's in the high word, each 0..65535.
constexpr quint32 packStereo(quint16 left, quint16 right) {
    return quint32(left) | (quint32(right) << 16);
}
constexpr quint16 leftLevel(quint32 packed) {
    return quint16(packed & 0xFFFF);
}
constexpr quint16 rightLevel(quint32 packed) {
    return quint16(packed >> 16);
}

} // namespace qarn
