// The start position check.
#include "core/settings/WindowPosition.h"

namespace qarn {

QPoint windowPositionAtStart(QPoint stored, int windowWidth, const QList<QRect>& screens,
                             QRect primary) {
    // At x 1900 on one 1920-wide screen only 20 pixels of the strip show, fewer than 24, so the
    // first-start position is used.
    const QRect strip(stored, QSize(qMax(windowWidth, 1), kGrabStripHeight));
    for (const QRect& screen : screens) {
        const QRect seen = strip.intersected(screen);
        if (seen.width() >= kGrabStripWidth && seen.height() >= kGrabStripHeight / 2)
            return stored;
    }
    return primary.topLeft() + kFirstStartPosition;
}

} // namespace qarn
