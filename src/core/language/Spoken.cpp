/*
 * Turns playback times and bar values into short text for a screen reader. spokenTime does the
 * time formatting on its own, spokenPosition joins two such times with a bilingual "of", and
 * spokenPercent maps a bar's value onto its range as a whole percentage.
 */
#include "core/language/Spoken.h"

#include <algorithm>
#include <cmath>

namespace qarn {

QString spokenTime(qint64 ms) {
    const qint64 seconds = std::max<qint64>(ms, 0) / 1000;
    // For example, 3,725,000 ms gives h 1, m 2, s 5 and so "1:02:05", while 65,000 ms gives h 0
    // and so "1:05", with the minutes left unpadded.
    const qint64 h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const QString mmss =
        QStringLiteral("%1:%2")
            .arg(h > 0 ? QString::number(m).rightJustified(2, '0') : QString::number(m))
            .arg(s, 2, 10, QChar('0'));
    return h > 0 ? QString::number(h) + ':' + mmss : mmss;
}

QString spokenPosition(qint64 elapsedMs, qint64 lengthMs, bool english) {
    if (lengthMs <= 0)
        return spokenTime(elapsedMs);
    // The elapsed time is capped at the length, so a position reported past the end still reads
    // "3:20 of 3:20".
    return BiText{"%1 of %2", "%1 из %2"}.pick(english).arg(
        spokenTime(std::min(elapsedMs, lengthMs)), spokenTime(lengthMs));
}

QString spokenPercent(int value, int minimum, int maximum) {
    if (maximum <= minimum)
        return QStringLiteral("0 %");
    // The shares are computed in double so that maximum minus minimum cannot overflow int; for
    // example 37 in 0..100 gives 0.37 and so "37 %".
    const double share = (double(value) - minimum) / (double(maximum) - minimum);
    return QString::number(std::lround(std::clamp(share, 0.0, 1.0) * 100)) + QStringLiteral(" %");
}

} // namespace qarn
