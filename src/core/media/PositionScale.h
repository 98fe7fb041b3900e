// The position bar's scale for a media length.
#pragma once

#include <QtGlobal>

namespace qarn {

// Ticks closer than this paint as a solid band, and a tick for every unit of a long file would
// draw thousands of lines at each update.
inline constexpr int kMinTickSpacingPx = 4;

struct PositionScale {
    int maximum = 0;      // the length, held within the bar's int range
    int tickInterval = 1; // in the length's units, at least 1
    bool operator==(const PositionScale&) const = default;
};

// The bar's range and tick interval for a length shown over barWidth pixels.
PositionScale positionScale(qint64 length, int barWidth);

} // namespace qarn
