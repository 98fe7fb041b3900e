// Which window system the player asks the toolkit for.
#pragma once

#include <QByteArray>

namespace qarn {

// In a Wayland session that also offers X (XWayland), X: there a window may place itself where
// it was, stay on top, be made translucent and dock in an XEmbed tray, which Wayland leaves to
// the compositor, and the colour key works either way. A platform the user names
// (QT_QPA_PLATFORM) always wins. Empty: leave the choice to the toolkit.
QByteArray chosenPlatform(const QByteArray& userPlatform, const QByteArray& sessionType,
                          const QByteArray& waylandDisplay, const QByteArray& x11Display);

} // namespace qarn
