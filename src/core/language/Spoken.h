// What a screen reader says for the window's controls: the bars' values in words a listener
// follows, and the names of controls that show no text.
#pragma once

#include "core/language/Bilingual.h"

#include <QString>

namespace qarn {

// m:ss, or h:mm:ss from an hour on; a negative time reads as 0:00.
QString spokenTime(qint64 ms);
// "1:05 of 3:20"; only the elapsed time when the length is not known (0 or less).
QString spokenPosition(qint64 elapsedMs, qint64 lengthMs, bool english);
// The share of a bar's range, "37 %": rounded, clamped to 0..100; an empty range reads 0 %.
QString spokenPercent(int value, int minimum, int maximum);

namespace spoken {
inline constexpr BiText kPosition{"Position", "Позиция"};
inline constexpr BiText kVolume{"Volume", "Громкость"};
inline constexpr BiText kOpacity{"Opacity", "Непрозрачность"};
inline constexpr BiText kTimeLeft{"Time left", "Осталось времени"};
inline constexpr BiText kPlaylist{"Playlist", "Плейлист"};
inline constexpr BiText kNextTrack{"Next track", "Следующий трек"};
inline constexpr BiText kPreviousTrack{"Previous track", "Предыдущий трек"};
inline constexpr BiText kCurrentEntry{"current", "текущий"};
} // namespace spoken

} // namespace qarn
