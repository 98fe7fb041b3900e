// The position bar's range and tick spacing.
#include "core/media/PositionScale.h"

#include <algorithm>
#include <limits>

namespace qarn {

PositionScale positionScale(qint64 length, int barWidth) {
    const int maximum = int(std::clamp<qint64>(length, 0, std::numeric_limits<int>::max()));
    const int room = std::max(1, barWidth / kMinTickSpacingPx);
    return {maximum, std::max(1, maximum / room)};
}

} // namespace qarn
