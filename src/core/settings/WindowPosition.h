// Where the main window opens.
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

namespace qarn {

// The strip of the window that must be on a screen for the user to grab it: its title bar's
// height, and a button's width of it.
inline constexpr int kGrabStripHeight = 20;
inline constexpr int kGrabStripWidth = 24;
inline constexpr QPoint kFirstStartPosition{10, 10};

// The stored position while at least half the strip's height and a button's width of the title
// strip falls on one of the screens; otherwise (a position from a monitor no longer attached,
// say) the first-start position on the primary screen.
QPoint windowPositionAtStart(QPoint stored, int windowWidth, const QList<QRect>& screens,
                             QRect primary);

} // namespace qarn
