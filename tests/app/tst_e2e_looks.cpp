// The real player's looks on X with its window manager and tray host: the colour key lets the
// desktop through, the opacity and stay-on-top reach the window's properties, the tray icon docks,
// plays and pauses on a click and restores on a double click, and minimizing takes the window off
// the screen and out of the window manager's list until it is restored.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "PrivateBus.h"
#include "TestEnv.h"

#include <QImage>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSettings>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace qarn::test;

namespace {

// Where the tests put the player: clear of the other tests' windows and of the tray.
constexpr int kLeft = 900;
constexpr int kTop = 640;
constexpr int kGtkDoubleClickMs = 400;

class XDisplay {
public:
    XDisplay() : d(XOpenDisplay(nullptr)) {}
    ~XDisplay() {
        if (d)
            XCloseDisplay(d);
    }
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    Display* const d;
    Window root() const { return DefaultRootWindow(d); }
    Atom atom(const char* name) const { return XInternAtom(d, name, False); }

    // A property's 32-bit items; empty when the window has none.
    QList<unsigned long> property(Window w, const char* name) const {
        Atom type;
        int format;
        unsigned long n = 0, after = 0;
        unsigned char* data = nullptr;
        QList<unsigned long> items;
        if (XGetWindowProperty(d, w, atom(name), 0, 1024, False, AnyPropertyType, &type, &format,
                               &n, &after, &data) == Success &&
            data && format == 32)
            for (unsigned long i = 0; i < n; ++i) // Xlib hands 32-bit items out as longs
                items << (reinterpret_cast<unsigned long*>(data)[i] & 0xFFFFFFFFu);
        if (data)
            XFree(data);
        return items;
    }
    bool hasAtom(Window w, const char* property, const char* value) const {
        return this->property(w, property).contains(atom(value));
    }
    bool inClientList(Window w) const { return property(root(), "_NET_CLIENT_LIST").contains(w); }
    bool viewable(Window w) const {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    QPoint origin(Window w) const {
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(d, w, root(), 0, 0, &x, &y, &child);
        return {x, y};
    }
    QSize size(Window w) const {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) ? QSize(a.width, a.height) : QSize();
    }
    Window parent(Window w) const {
        Window r = 0, p = 0, *kids = nullptr;
        unsigned n = 0;
        XQueryTree(d, w, &r, &p, &kids, &n);
        if (kids)
            XFree(kids);
        return p;
    }
    // The window among the root's children that holds w (its frame, when it has one).
    Window topLevel(Window w) const {
        while (w && parent(w) != root())
            w = parent(w);
        return w;
    }
    // The root's child under a point of the screen: what a click there would reach.
    Window topLevelAt(QPoint p) const {
        XWarpPointer(d, None, root(), 0, 0, 0, 0, p.x(), p.y());
        XSync(d, False);
        Window r, child = 0;
        int rx, ry, wx, wy;
        unsigned mask;
        XQueryPointer(d, root(), &r, &child, &rx, &ry, &wx, &wy, &mask);
        return child;
    }
    QImage grab(QRect area) const {
        XImage* image = XGetImage(d, root(), area.x(), area.y(), unsigned(area.width()),
                                  unsigned(area.height()), AllPlanes, ZPixmap);
        QImage out(area.size(), QImage::Format_RGB32);
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                out.setPixel(x, y, QRgb(0xFF000000 | XGetPixel(image, x, y)));
        XDestroyImage(image);
        return out;
    }
    QRgb pixel(QPoint p) const { return grab(QRect(p, QSize(1, 1))).pixel(0, 0); }
    void setRootColour(QRgb rgb) const {
        XSetWindowBackground(d, root(), rgb & 0xFFFFFF);
        XClearWindow(d, root());
        XSync(d, False);
    }
    // Another client (the window manager, moving a window) holds the pointer.
    bool pointerTaken() const {
        const int got = XGrabPointer(d, root(), False, ButtonPressMask, GrabModeAsync,
                                     GrabModeAsync, None, None, CurrentTime);
        if (got == GrabSuccess)
            XUngrabPointer(d, CurrentTime);
        XSync(d, False);
        return got == AlreadyGrabbed;
    }
    bool compositingManager() const { return XGetSelectionOwner(d, atom("_NET_WM_CM_S0")) != None; }
    int depth(Window w) const {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) ? a.depth : 0;
    }
    bool trayHost() const { return XGetSelectionOwner(d, atom("_NET_SYSTEM_TRAY_S0")) != None; }
};

QStringList windowsOf(qint64 pid) {
    return xdotoolSearch({"--pid", QString::number(pid)});
}

void xdotool(const QStringList& args) {
    QProcess::execute("xdotool", args);
}

Window mainWindow(qint64 pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kPlayerWaitMs) {
        const QStringList shown = visibleWindows(pid);
        if (!shown.isEmpty())
            return Window(shown.first().toULong());
        QTest::qWait(100);
    }
    return 0;
}

// The window the engine made for a file's video, by its title.
Window videoWindow(qint64 pid, const QString& file) {
    const QString title = QFileInfo(file).fileName() + " - Qarn player";
    for (const QString& id : xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)})) {
        QProcess name;
        name.start("xdotool", {"getwindowname", id});
        name.waitForFinished(5000);
        if (QString::fromUtf8(name.readAllStandardOutput()).trimmed() == title)
            return Window(id.toULong());
    }
    return 0;
}

// The player's tray icon once the tray host has taken it in.
Window dockedTrayIcon(const XDisplay& x, qint64 pid, Window main) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < kPlayerWaitMs) {
        for (const QString& id : windowsOf(pid)) {
            const Window w = Window(id.toULong());
            if (w != main && x.viewable(w) && x.parent(w) != x.root() &&
                x.topLevel(w) != x.topLevel(main) && x.size(w).width() <= 64)
                return w;
        }
        QTest::qWait(100);
    }
    return 0;
}

// Whether the screen shows a theme picture at `at`: every pixel the picture does not leave out.
bool shows(const XDisplay& x, QPoint at, const QString& bmpFile) {
    const QImage picture = QImage(bmpFile).convertToFormat(QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    const QImage screen = x.grab(QRect(at, picture.size()));
    const QRgb leftOut = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y)
        for (int px = 0; px < picture.width(); ++px)
            if (picture.pixel(px, y) != leftOut && screen.pixel(px, y) != picture.pixel(px, y))
                return false;
    return true;
}

void writeSettings(const PlayerSandbox& box, const QByteArray& text) {
    writeBytes(box.programDir() + "/qarn-player.INI", text);
}

QByteArray placed(const QByteArray& more = {}) {
    return "[Form]\nLeft=" + QByteArray::number(kLeft) + "\nTop=" + QByteArray::number(kTop) +
           '\n' + more;
}

} // namespace

class TestE2eLooks : public QObject {
    Q_OBJECT
    XDisplay x;

private slots:
    void initTestCase() {
        ensurePrivateRuntimeDir();
        if (!haveDisplay() || !x.d)
            QSKIP("needs the X server that the test command starts");
        if (!x.trayHost())
            QSKIP("needs the tray host that the test command starts");
    }

    // Plain X cuts the window to a shape; under a compositing manager the key's pixels are
    // see-through instead (a window with an alpha channel). The user sees the same either way,
    // and at twice the scale too.
    void colourKeyLetsTheDesktopThrough_data() {
        QTest::addColumn<bool>("composited");
        QTest::addColumn<int>("scale");
        QTest::newRow("plain X") << false << 1;
        QTest::newRow("X with a compositing manager") << true << 1;
        QTest::newRow("plain X, scale 2") << false << 2;
    }
    void colourKeyLetsTheDesktopThrough() {
        QFETCH(bool, composited);
        QFETCH(int, scale);
        QProcess compositor;
        auto endCompositor = qScopeGuard([&] {
            compositor.terminate();
            compositor.waitForFinished(kPlayerWaitMs);
            QTRY_VERIFY(!x.compositingManager());
        });
        if (composited) {
            if (findTool("xcompmgr").isEmpty())
                QSKIP("needs xcompmgr (the test command installs it)");
            compositor.start("xcompmgr", {});
            QVERIFY(compositor.waitForStarted());
            QARN_TRY_VERIFY(x.compositingManager(), kPlayerWaitMs);
        }
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
        auto endScale = qScopeGuard([] { qunsetenv("QT_SCALE_FACTOR"); });
        x.setRootColour(qRgb(0x30, 0x70, 0xa0));
        PlayerSandbox box;
        // The stored place is in the window's own (scaled) pixels.
        writeSettings(box, "[Form]\nLeft=" + QByteArray::number(kLeft / scale) +
                               "\nTop=" + QByteArray::number(kTop / scale) + '\n');
        auto player = box.start({});
        const Window w = mainWindow(player->processId());
        QVERIFY(w);
        QCOMPARE(x.depth(w), composited ? 32 : 24);
        // The desktop as shown beside the window (a compositing manager draws its own).
        const QRgb desktop = x.pixel(QPoint(kLeft - 20, kTop - 20));
        const QPoint o = x.origin(w);
        QCOMPARE(o, QPoint(kLeft, kTop)); // no frame
        const auto at = [&](int px, int py) { return o + QPoint(px, py) * scale; };
        // The default theme: Play at (1, 0), the exit button ending at 146, the label from 147
        // down from 26; the panel between them is in the key colour.
        const QPoint panel = at(150, 5);
        QARN_TRY_COMPARE(x.pixel(panel), desktop, kPlayerWaitMs);
        QCOMPARE(x.pixel(o), desktop);
        if (scale == 1)
            QTRY_VERIFY(shows(x, at(1, 0), box.programDir() + "/thems/default/play.bmp"));
        // The play picture's own left-out corner shows the desktop too.
        QCOMPARE(x.pixel(at(1, 0)), desktop);
        QTRY_VERIFY(x.pixel(at(12, 11)) != desktop);
        // The position bar, from 23 down: its handle at the start is kept, the bar's background
        // beside the groove is not.
        QVERIFY(x.pixel(at(5, 27)) != desktop);
        QCOMPARE(x.pixel(at(143, 27)), desktop);
        // A click on the see-through panel reaches what lies below; on the button, the player.
        QVERIFY(x.topLevelAt(panel) != x.topLevel(w));
        QCOMPARE(x.topLevelAt(at(12, 11)), x.topLevel(w));
        closePlayer(*player);
        x.setRootColour(qRgb(0, 0, 0));
    }

    // The stored place is the frame's corner as the user sees it, and a start puts the frame back
    // there, framed or not: starts and closes in a row move nothing.
    void placeHoldsOverStartsAndCloses_data() {
        QTest::addColumn<QString>("theme");
        for (const char* theme : {"default", "classic", "ocean"})
            QTest::newRow(theme) << QString::fromLatin1(theme);
    }
    void placeHoldsOverStartsAndCloses() {
        QFETCH(QString, theme);
        PlayerSandbox box;
        const QString ini = box.programDir() + "/qarn-player.INI";
        writeSettings(box, placed("[Color]\nTheme=" + box.programDir().toUtf8() + "/thems/" +
                                  theme.toUtf8() + "/\n"));
        for (int run = 0; run < 5; ++run) {
            auto player = box.start({});
            const Window w = mainWindow(player->processId());
            QVERIFY(w);
            QTRY_COMPARE(x.origin(x.topLevel(w)), QPoint(kLeft, kTop));
            closePlayer(*player);
            QSettings stored(ini, QSettings::IniFormat);
            QCOMPARE(stored.value("Form/Left").toInt(), kLeft);
            QCOMPARE(stored.value("Form/Top").toInt(), kTop);
        }
    }

    // The window moves with the pointer only while the left button is held on its background: a
    // click too short for the window manager to catch moves nothing, and a drag moves it by as
    // much as the pointer went.
    void backgroundMovesTheWindowOnlyWhileHeld() {
        PlayerSandbox box;
        writeSettings(box,
                      placed("[Color]\nTheme=" + box.programDir().toUtf8() + "/thems/classic/\n"));
        auto player = box.start({});
        const Window w = mainWindow(player->processId());
        QVERIFY(w);
        QTRY_COMPARE(x.origin(x.topLevel(w)), QPoint(kLeft, kTop));
        const QPoint panel = x.origin(w) + QPoint(175, 8); // right of the buttons, over the label
        auto at = [](QPoint p) {
            return QStringList{QString::number(p.x()), QString::number(p.y())};
        };
        xdotool(QStringList{"mousemove"} + at(panel) +
                QStringList{"mousedown", "1", "mouseup", "1"});
        xdotool(QStringList{"mousemove"} + at(panel + QPoint(60, 40)));
        xdotool(QStringList{"mousemove"} + at(panel + QPoint(80, 50)));
        // A window manager moving the window after the click holds the pointer until the next.
        QVERIFY(!x.pointerTaken());
        QCOMPARE(x.origin(x.topLevel(w)), QPoint(kLeft, kTop));
        // A drag from the panel: the window follows the pointer while the button is held.
        xdotool(QStringList{"mousemove"} + at(panel) + QStringList{"mousedown", "1"});
        const auto release = qScopeGuard([] { xdotool({"mouseup", "1"}); });
        xdotool(QStringList{"mousemove"} + at(panel + QPoint(10, 5)));
        // As a hand would: on once the window has come along.
        QARN_TRY_VERIFY(x.origin(x.topLevel(w)).x() >= kLeft + 10, kPlayerWaitMs);
        for (int step = 2; step <= 4; ++step)
            xdotool(QStringList{"mousemove"} + at(panel + QPoint(10 * step, 5 * step)));
        // Openbox may leave out the last motion before the release.
        QARN_TRY_VERIFY(x.origin(x.topLevel(w)).x() >= kLeft + 30, kPlayerWaitMs);
        xdotool({"mouseup", "1"});
        QARN_TRY_VERIFY(!x.pointerTaken(), kPlayerWaitMs);
        // Where the last motion or the one before left it: the window manager may apply the last
        // one after the release.
        auto leftWhereDropped = [&] {
            const QPoint o = x.origin(x.topLevel(w));
            return o == QPoint(kLeft + 30, kTop + 15) || o == QPoint(kLeft + 40, kTop + 20);
        };
        QARN_TRY_VERIFY(leftWhereDropped(), kPlayerWaitMs);
        // Released, the window stays where it was left as the pointer goes on.
        xdotool(QStringList{"mousemove"} + at(panel + QPoint(120, 90)));
        QVERIFY(!x.pointerTaken());
        QVERIFY2(leftWhereDropped(), qPrintable(QStringLiteral("%1,%2")
                                                    .arg(x.origin(x.topLevel(w)).x())
                                                    .arg(x.origin(x.topLevel(w)).y())));
        closePlayer(*player);
    }

    // A theme keeps the main window above all others: a box from another of the player's windows
    // (the calculator's help) opens above it, not hidden beneath.
    void boxesOpenAboveAWindowKeptOnTop() {
        PlayerSandbox box;
        writeSettings(box,
                      placed("[Color]\nTheme=" + box.programDir().toUtf8() + "/thems/classic/\n"));
        auto player = box.start({});
        const qint64 pid = player->processId();
        const Window w = mainWindow(pid);
        QVERIFY(w);
        QTRY_VERIFY(x.hasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
        auto shownOf = [&] {
            return xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)});
        };
        auto opened = [&](const QStringList& before) {
            Window found = 0;
            (void)QTest::qWaitFor(
                [&] {
                    for (const QString& id : shownOf())
                        if (!before.contains(id))
                            found = Window(id.toULong());
                    return found != 0;
                },
                kPlayerWaitMs);
            return found;
        };
        QStringList shown = shownOf();
        pressKeys(QString::number(w), "F3");
        const Window calc = opened(shown);
        QVERIFY(calc);
        shown = shownOf();
        pressKeys(QString::number(calc), "F1");
        const Window help = opened(shown);
        QVERIFY(help);
        QTRY_VERIFY([&] {
            const QList<unsigned long> stacking = x.property(x.root(), "_NET_CLIENT_LIST_STACKING");
            return stacking.indexOf(help) > stacking.indexOf(w);
        }());
        closePlayer(*player);
    }

    void opacityAndStayOnTopReachTheWindowProperties() {
        PlayerSandbox box;
        writeSettings(box, placed("Transparent=128\n[Color]\nTheme=" + box.programDir().toUtf8() +
                                  "/thems/classic/\n"));
        auto player = box.start({});
        const Window w = mainWindow(player->processId());
        QVERIFY(w);
        const unsigned long expected = qRound64(128 / 255.0 * 0xFFFFFFFFu);
        QTRY_COMPARE(x.property(w, "_NET_WM_WINDOW_OPACITY"), QList<unsigned long>{expected});
        QTRY_VERIFY(x.hasAtom(w, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE"));
        // The classic theme keeps the standard frame; its size is the content's.
        QVERIFY(x.property(w, "_NET_FRAME_EXTENTS").value(2) > 0);
        QVERIFY(!x.hasAtom(w, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_HORZ"));
        QVERIFY(!x.hasAtom(w, "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_MAXIMIZE_VERT"));
        // F5: opaque again.
        pressKeys(QString::number(w), "F5");
        QTRY_VERIFY(x.property(w, "_NET_WM_WINDOW_OPACITY").value(0, 0xFFFFFFFFu) == 0xFFFFFFFFu);
        closePlayer(*player);
    }

    // The engine's video window is the player's own: going to it from another program makes the
    // player active (with "Hide playlist if inactive", the playlist comes back), going elsewhere
    // does not.
    void theVideoWindowIsPartOfThePlayer() {
        const QRgb desktop = qRgb(0x30, 0x70, 0xa0);
        x.setRootColour(desktop);
        QTemporaryDir media;
        const QString avi = encodeWithFfmpeg(media.filePath("clip.avi"), 30);
        QVERIFY(!avi.isEmpty());
        PlayerSandbox box;
        writeSettings(box, placed("[Init]\nHidePl=1\n"));
        auto player = box.start({avi});
        const Window w = mainWindow(player->processId());
        QVERIFY(w);
        Window video = 0;
        QARN_TRY_VERIFY((video = videoWindow(player->processId(), avi)), kPlayerWaitMs);
        // Another program's window.
        const Window other = XCreateSimpleWindow(x.d, x.root(), 0, 0, 200, 100, 0, 0, 0xFFFFFF);
        XMapWindow(x.d, other);
        XSync(x.d, False);
        const QPoint inList = x.origin(w) + QPoint(100, 90);
        auto activate = [&](Window to) {
            xdotool({"windowactivate", "--sync", QString::number(to)});
        };
        activate(w);
        QTRY_VERIFY(x.pixel(inList) != desktop);
        activate(other);
        QTRY_COMPARE(x.pixel(inList), desktop);
        activate(video);
        QTRY_VERIFY(x.pixel(inList) != desktop);
        activate(other);
        QTRY_COMPARE(x.pixel(inList), desktop);
        XDestroyWindow(x.d, other);
        XSync(x.d, False);
        closePlayer(*player);
        x.setRootColour(qRgb(0, 0, 0));
    }

    // A StatusNotifier host (KDE's tray, waybar, GNOME's extension; here Debian's standalone one
    // on a bus of the test's own) takes the icon; it has no double click: its activation plays
    // and pauses, and brings back a window hidden in the tray.
    void statusNotifierTrayPlaysAndRestores() {
        if (findTool("status-notifier-watcher").isEmpty() ||
            findTool("gtk-sni-tray-standalone").isEmpty())
            QSKIP("needs status-notifier-watcher and gtk-sni-tray-standalone (the test command "
                  "installs them)");
        PrivateBus bus;
        QVERIFY2(bus.start(), qPrintable(bus.errorString()));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
        auto busGet = [&](const QString& dest, const QString& path, const QString& iface,
                          const QString& property) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start("dbus-send", {"--session", "--print-reply", "--dest=" + dest, path,
                                  "org.freedesktop.DBus.Properties.Get", "string:" + iface,
                                  "string:" + property});
            p.waitForFinished(kPlayerWaitMs);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        auto watcherGet = [&](const QString& property) {
            return busGet("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                          "org.kde.StatusNotifierWatcher", property);
        };
        QProcess watcher, host;
        for (QProcess* p : {&watcher, &host}) {
            p->setProcessEnvironment(env);
            p->setProcessChannelMode(QProcess::ForwardedOutputChannel);
            p->setStandardErrorFile(QProcess::nullDevice());
        }
        auto endHost = qScopeGuard([&] {
            for (QProcess* p : {&host, &watcher}) {
                p->terminate();
                if (!p->waitForFinished(10000))
                    p->kill();
            }
        });
        watcher.start("status-notifier-watcher", {});
        QARN_TRY_VERIFY(watcherGet("IsStatusNotifierHostRegistered").contains("false"),
                        kPlayerWaitMs);
        host.start("gtk-sni-tray-standalone", {});
        QARN_TRY_VERIFY(watcherGet("IsStatusNotifierHostRegistered").contains("true"),
                        kPlayerWaitMs);

        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("tone.wav"), 60000);
        PlayerSandbox box;
        // The last file, reopened and not played: the icon's tip is its name.
        writeSettings(box, placed("[Init]\nLastFile=" + QFile::encodeName(wav) + '\n'));
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
        auto player = box.start({});
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        const Window w = mainWindow(player->processId());
        QVERIFY(w);
        const QString thems = box.programDir() + "/thems/default/";
        const QPoint play = x.origin(w) + QPoint(1, 0);
        QARN_TRY_VERIFY(shows(x, play, thems + "play.bmp"), kPlayerWaitMs);

        // The item is on the bus, its tip the file's name, and shown by the host.
        const QRegularExpression service(QStringLiteral("string \"(:[0-9.]+)"));
        auto itemOnBus = [&] {
            return service.match(watcherGet("RegisteredStatusNotifierItems")).captured(1);
        };
        QARN_TRY_VERIFY(!itemOnBus().isEmpty(), kPlayerWaitMs);
        const QString item = itemOnBus();
        QTRY_VERIFY(busGet(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ToolTip")
                        .contains("tone.wav"));
        Window hostWindow = 0;
        QARN_TRY_VERIFY((hostWindow = Window(windowsOf(host.processId()).value(0).toULong())) != 0,
                        kPlayerWaitMs);
        auto activate = [&] {
            // Two clicks within the host's double-click time (GTK's 400 ms) are one double
            // click to it, which it does not pass on: the clicks are a user's, apart.
            QTest::qWait(kGtkDoubleClickMs + 200);
            const QSize size = x.size(hostWindow);
            xdotool({"mousemove", "--window", QString::number(hostWindow),
                     QString::number(size.width() / 2), QString::number(size.height() / 2), "click",
                     "1"});
        };
        // Activation plays, then pauses, and the window stays as it is.
        activate();
        QARN_TRY_VERIFY(shows(x, play, thems + "pause.bmp"), kPlayerWaitMs);
        activate();
        QARN_TRY_VERIFY(shows(x, play, thems + "play.bmp"), kPlayerWaitMs);
        QVERIFY(x.viewable(w));
        // Minimized into the tray, activation brings the window back, still paused.
        pressKeys(QString::number(w), "ctrl+m");
        QTRY_VERIFY(!x.viewable(w));
        activate();
        QARN_TRY_VERIFY(x.viewable(w), kPlayerWaitMs);
        QVERIFY(shows(x, play, thems + "play.bmp"));
        // And then plays again.
        activate();
        QARN_TRY_VERIFY(shows(x, play, thems + "pause.bmp"), kPlayerWaitMs);
        closePlayer(*player);
    }

    void trayIconPlaysRestoresAndMinimizeLeavesTheTaskbar() {
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("tone.wav"), 60000);
        PlayerSandbox box;
        writeSettings(box, placed());
        auto player = box.start({wav});
        const Window w = mainWindow(player->processId());
        QVERIFY(w);
        const QString thems = box.programDir() + "/thems/default/";
        const QPoint play = x.origin(w) + QPoint(1, 0);
        QARN_TRY_VERIFY(shows(x, play, thems + "pause.bmp"), kPlayerWaitMs);

        const Window icon = dockedTrayIcon(x, player->processId(), w);
        QVERIFY2(icon, "the tray icon never docked");
        // Other tests' players dock in the same tray and move the icon: it is found again, and
        // the pointer put on it once more after the pause that lets it see the pointer come.
        auto clickIcon = [&](int clicks) {
            const QString id = QString::number(icon);
            const QString middleX = QString::number(x.size(icon).width() / 2);
            const QString middleY = QString::number(x.size(icon).height() / 2);
            xdotool({"mousemove", "--window", id, middleX, middleY, "sleep", "0.2", "mousemove",
                     "--window", id, middleX, middleY, "click", "--repeat", QString::number(clicks),
                     "--delay", "80", "1"});
        };
        // A click pauses, and the window stays as it is.
        clickIcon(1);
        QARN_TRY_VERIFY(shows(x, play, thems + "play.bmp"), kPlayerWaitMs);
        QVERIFY(x.viewable(w));

        // Minimize: off the screen and out of the window manager's list.
        pressKeys(QString::number(w), "ctrl+m");
        QTRY_VERIFY(!x.viewable(w));
        QTRY_VERIFY(!x.inClientList(w));
        // A double click brings it back, still paused.
        clickIcon(2);
        QTRY_VERIFY(x.viewable(w));
        QTRY_VERIFY(x.inClientList(w));
        QTest::qWait(800); // longer than a double click: no click may follow
        QVERIFY(shows(x, play, thems + "play.bmp"));
        QCOMPARE(x.origin(w), QPoint(kLeft, kTop));

        // The window manager's minimize takes the same way, and so does the way back.
        xdotool({"windowminimize", QString::number(w)});
        QTRY_VERIFY(!x.inClientList(w));
        clickIcon(2);
        QTRY_VERIFY(x.inClientList(w));
        QTRY_VERIFY(x.viewable(w));

        // And a click plays again.
        clickIcon(1);
        QARN_TRY_VERIFY(shows(x, play, thems + "pause.bmp"), kPlayerWaitMs);
        closePlayer(*player);
    }
};

QTEST_MAIN(TestE2eLooks)
#include "tst_e2e_looks.moc"
