// Where a window is on the screen, asked of the window system rather than taken from what it last
// told: under some window managers Qt keeps a frameless window's place inside its frame (0,0).
#pragma once

#include <QPoint>

#include <optional>

class QWidget;

namespace qarn {

// The top-left corner of the window's inside on the screen; nothing where the window system does
// not say (no X server, a window not shown).
std::optional<QPoint> insideOnScreen(const QWidget& window);

// Calls off a move the window manager was asked to make with the pointer (QWindow's
// startSystemMove) and has not taken up: the button came up before it could.
void cancelWindowManagerMove(const QWidget& window, QPoint pointer);

} // namespace qarn
