/*
 * Asks the X server directly, through the connection Qt's native interface exposes, and gives up
 * quietly when there is none: an empty place, false, or no message sent. insideOnScreen maps the
 * window's own origin into root-window coordinates. compositorDrawsWindows treats any Wayland
 * platform as composited, and on xcb checks whether the compositing-manager selection for the
 * DISPLAY's screen has an owner. cancelWindowManagerMove sends the window manager a move/resize
 * cancel through the root window. Each reply the server allocates is owned by a unique_ptr that
 * releases it with std::free.
 */
#include "ui/window/ScreenPlace.h"

#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace qarn {

std::optional<QPoint> insideOnScreen(const QWidget& window) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.isVisible() || !window.windowHandle())
        return std::nullopt;
    xcb_connection_t* c = x11->connection();
    if (!c)
        return std::nullopt;
    // Only the first screen the setup lists is used, and its root is the target of the
    // translation.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    // Translating the window's (0, 0) into root coordinates gives its inside's top-left corner on
    // the screen. The reply call waits for the server, and because no error pointer is passed, a
    // failed request comes back as a null reply and so as nullopt.
    const auto cookie =
        xcb_translate_coordinates(c, xcb_window_t(window.winId()), screen->root, 0, 0);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
        xcb_translate_coordinates_reply(c, cookie, nullptr), &std::free);
    if (!reply)
        return std::nullopt;
    return QPoint(reply->dst_x, reply->dst_y);
}

bool compositorDrawsWindows() {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return true;
    // Other platforms (offscreen) may have an X connection of their own, drawing no window.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    xcb_connection_t* c = x11->connection();
    if (!c)
        return false;
    // The screen DISPLAY names (":0.1" is screen 1), the first one otherwise.
    const QByteArray display = qgetenv("DISPLAY");
    const qsizetype dot = display.lastIndexOf('.');
    // The screen number is read only when the last dot follows the last colon: ":0.1" gives 1,
    // while "x.y:0" gives 0 because its dot comes before the colon. A negative number is clamped
    // to 0.
    const int screen = dot > display.lastIndexOf(':') ? qMax(0, display.mid(dot + 1).toInt()) : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(name.size()), name.constData()),
                              nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

void cancelWindowManagerMove(const QWidget& window, QPoint pointer) {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !window.windowHandle())
        return;
    xcb_connection_t* c = x11->connection();
    if (!c)
        return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    static constexpr char kName[] = "_NET_WM_MOVERESIZE";
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof kName - 1, kName), nullptr),
        &std::free);
    if (!screen || !atom)
        return;
    constexpr uint32_t kCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.winId());
    message.type = atom->atom;
    message.data.data32[0] = uint32_t(pointer.x());
    message.data.data32[1] = uint32_t(pointer.y());
    message.data.data32[2] = kCancel;
    message.data.data32[3] = 1; // the left button
    message.data.data32[4] = 1; // asked for by a program
    // The event goes to the root window with the substructure masks, where the window manager
    // listens, and propagate is 0. The flush sends it at once instead of waiting for Qt's next
    // flush.
    xcb_send_event(c, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

} // namespace qarn
