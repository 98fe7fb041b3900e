#include "core/display/DisplayChoice.h"

namespace qarn {

QByteArray chosenPlatform(const QByteArray& userPlatform, const QByteArray& sessionType,
                          const QByteArray& waylandDisplay, const QByteArray& x11Display) {
    if (!userPlatform.isEmpty() || x11Display.isEmpty())
        return {};
    const bool wayland = sessionType == "wayland" || !waylandDisplay.isEmpty();
    return wayland ? QByteArray("xcb") : QByteArray();
}

VideoOutput videoOutput(const QByteArray& platform, const QByteArray& waylandDisplay,
                        const QByteArray& x11Display) {
    // Contexts are named, never probed: libmpv's probe goes on to the Vulkan context, whose
    // failed start closes descriptor 0 (libmpv 0.35), and rejects a software OpenGL.
    // Where X is offered it takes the video, a native Wayland player's too: the engine's
    // Wayland output shows nothing on some compositors (weston without OpenGL), X's shows
    // everywhere.
    if (!x11Display.isEmpty() &&
        (platform.isEmpty() || platform == "xcb" || platform.startsWith("wayland")))
        return {"gpu,xv,x11", "x11egl"};
    const bool wayland = platform.startsWith("wayland") ||
                         (platform.isEmpty() && x11Display.isEmpty() && !waylandDisplay.isEmpty());
    if (wayland)
        return {"gpu,wlshm", "wayland"}; // shared memory where the compositor has no OpenGL
    return {};
}

} // namespace qarn
