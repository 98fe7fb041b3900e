// The window system asked for: X in a Wayland session that offers it, the user's choice always;
// video shown on the window system the player runs on.
#include "core/display/DisplayChoice.h"

#include <QTest>

// Both functions take the environment values as byte arrays, so rows supply each case directly.
class tst_DisplayChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QByteArray>("chosen");
        // Columns are positional, so the lambda names each one.
        const auto row = [](const char* name, const char* user, const char* session,
                            const char* wayland, const char* x11, const char* chosen) {
            QTest::newRow(name) << QByteArray(user) << QByteArray(session) << QByteArray(wayland)
                                << QByteArray(x11) << QByteArray(chosen);
        };
        // An X display offered next to Wayland yields "xcb", whether the session type says Wayland
        // or, as in the next row, is empty.
        row("Wayland session with XWayland", "", "wayland", "wayland-0", ":0", "xcb");
        row("a Wayland display, no session type", "", "", "wayland-0", ":1", "xcb");
        // An empty result names no platform: so when no X display is offered, when the user set a
        // value, or in an X session.
        row("Wayland without XWayland", "", "wayland", "wayland-0", "", "");
        row("the user names Wayland", "wayland", "wayland", "wayland-0", ":0", "");
        row("the user names offscreen", "offscreen", "", "", ":0", "");
        row("an X session", "", "x11", "", ":0", "");
        row("no display at all", "", "", "", "", "");
    }
    void choice() {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x11);
        QFETCH(QByteArray, chosen);
        QCOMPARE(qarn::chosenPlatform(user, session, wayland, x11), chosen);
    }

    void video_data() {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QByteArray>("outputs");
        const auto row = [](const char* name, const char* platform, const char* wayland,
                            const char* x11, const char* outputs) {
            QTest::newRow(name) << QByteArray(platform) << QByteArray(wayland) << QByteArray(x11)
                                << QByteArray(outputs);
        };
        // Whenever an X display is offered the X list is chosen, even when the platform names
        // Wayland; offscreen gives an empty list even with X offered.
        row("X", "", "", ":0", "gpu,xv,x11");
        row("XWayland, as the player chooses", "xcb", "wayland-0", ":0", "gpu,xv,x11");
        row("the user names Wayland, X offered", "wayland", "wayland-0", ":0", "gpu,xv,x11");
        row("the user names Wayland, no X", "wayland", "wayland-0", "", "gpu,wlshm");
        row("Wayland with its OpenGL named, no X", "wayland-egl", "wayland-0", "", "gpu,wlshm");
        row("Wayland without XWayland", "", "wayland-0", "", "gpu,wlshm");
        row("offscreen", "offscreen", "", ":0", "");
        row("no display", "", "", "", "");
    }
    void video() {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, x11);
        QFETCH(QByteArray, outputs);
        // chosen also carries a context, checked below only for being empty or not.
        const qarn::VideoOutput chosen = qarn::videoOutput(platform, wayland, x11);
        QCOMPARE(chosen.outputs, outputs);
        // Every list that can open a window names its context.
        QCOMPARE(chosen.context.isEmpty(), outputs.isEmpty());
    }
};

// No application object is created, so the choice functions run without one.
QTEST_APPLESS_MAIN(tst_DisplayChoice)
#include "tst_display_choice.moc"
