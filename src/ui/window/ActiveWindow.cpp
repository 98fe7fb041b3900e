/*
 * Answers on X11 whether the window that has focus belongs to this process, and signals when focus
 * moves. activeWindowIsOurs reads the root window's _NET_ACTIVE_WINDOW, then that window's
 * _NET_WM_PID, and compares it with the application's pid; it gives no answer off xcb or without
 * the property. ActiveWindowWatch makes sure the root window reports property changes, filters
 * native events, and emits changed later, queued, so a listener can ask then.
 */
#include "ui/window/ActiveWindow.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace qarn {

namespace {

// xcb allocates replies with malloc, so they are released with free.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

xcb_connection_t* connection() {
    // Other platforms (offscreen) may hold an X connection of their own, showing no window.
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The atom is created if it does not exist yet; a failed request gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The first 32-bit value of a window's property, if it has one of that type.
std::optional<uint32_t> cardinal(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                 xcb_atom_t type) {
    // A length of one 32-bit unit asks for the first value only.
    const Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1), nullptr),
        &std::free);
    // A missing property or one of another type comes back with format 0, so it gives no value;
    // the length is in bytes.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

xcb_window_t rootOf(xcb_connection_t* c) {
    // Only the first screen's root is used.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    return screen ? screen->root : xcb_window_t(XCB_WINDOW_NONE);
}

} // namespace

std::optional<bool> activeWindowIsOurs() {
    xcb_connection_t* c = connection();
    if (!c)
        return std::nullopt;
    const std::optional<uint32_t> active =
        cardinal(c, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    if (!active)
        return std::nullopt;
    // No window active is a definite no, not an unknown.
    if (*active == XCB_WINDOW_NONE)
        return false;
    const std::optional<uint32_t> pid =
        cardinal(c, *active, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL);
    // A window that sets no _NET_WM_PID is counted as not ours.
    return pid && *pid == uint32_t(QCoreApplication::applicationPid());
}

ActiveWindowWatch::ActiveWindowWatch(QObject* parent) : QObject(parent) {
    xcb_connection_t* c = connection();
    if (!c)
        return;
    // If interning fails the atom stays NONE and the filter passes every event by.
    m_root = rootOf(c);
    m_atom = atom(c, "_NET_ACTIVE_WINDOW");
    // Qt asks for the root window's property changes already; made sure of, adding to its mask.
    const Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, m_root), nullptr),
        &std::free);
    if (!attributes)
        return;
    if (!(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
        // The current mask is kept, with property changes added to it.
        const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
        // Flushed so the server takes the new mask now, not at the next request.
        xcb_flush(c);
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
}

ActiveWindowWatch::~ActiveWindowWatch() {
    // Skipped once the application object is gone during shutdown.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool ActiveWindowWatch::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
    if (type != "xcb_generic_event_t" || m_atom == XCB_ATOM_NONE)
        return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Masking with 0x7F drops the bit that marks an event sent by another client, so such events
    // count too.
    if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    // Asked about after the event: the question waits on the same connection.
    if (change->window == m_root && change->atom == m_atom)
        QMetaObject::invokeMethod(this, &ActiveWindowWatch::changed, Qt::QueuedConnection);
    // False lets Qt handle every event as usual.
    return false;
}

} // namespace qarn
