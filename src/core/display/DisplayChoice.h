// Which window system the player asks the toolkit for, and where the engine shows video.
#pragma once

#include <QByteArray>

namespace qarn {

// In a Wayland session that also offers X (XWayland), X: there a window may place itself where
// it was, stay on top, be made translucent and dock in an XEmbed tray, which Wayland leaves to
// the compositor, and the colour key works either way. A platform the user names
// (QT_QPA_PLATFORM) always wins. Empty: leave the choice to the toolkit.
QByteArray chosenPlatform(const QByteArray& userPlatform, const QByteArray& sessionType,
                          const QByteArray& waylandDisplay, const QByteArray& x11Display);

// The engine's video outputs (its "vo" list and display context), on the window system the
// player itself runs on, X where it is offered. Empty: the engine's own choice (no display the
// player knows of).
struct VideoOutput {
    QByteArray outputs;
    QByteArray context;
    bool operator==(const VideoOutput&) const = default;
};
VideoOutput videoOutput(const QByteArray& platform, const QByteArray& waylandDisplay,
                        const QByteArray& x11Display);

} // namespace qarn
