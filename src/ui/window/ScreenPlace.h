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

// Whether a compositor draws the windows, so that a window's pixels can be see-through: every
// Wayland session, and X with a compositing manager (the owner of _NET_WM_CM_S<screen>).
bool compositorDrawsWindows();

// Calls off a move the window manager was asked to make with the pointer (QWindow's
// startSystemMove) and has not taken up: the button came up before it could.
void cancelWindowManagerMove(const QWidget& window, QPoint pointer);

} // namespace qarn
