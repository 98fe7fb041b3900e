#include "core/display/DisplayChoice.h"

namespace qarn {

QByteArray chosenPlatform(const QByteArray& userPlatform, const QByteArray& sessionType,
                          const QByteArray& waylandDisplay, const QByteArray& x11Display) {
    if (!userPlatform.isEmpty() || x11Display.isEmpty())
        return {};
    const bool wayland = sessionType == "wayland" || !waylandDisplay.isEmpty();
    return wayland ? QByteArray("xcb") : QByteArray();
}

} // namespace qarn
