// The window system asked for: X in a Wayland session that offers it, the user's choice always.
#include "core/display/DisplayChoice.h"

#include <QTest>

class tst_DisplayChoice : public QObject {
    Q_OBJECT
private slots:
    void choice_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("session");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("x11");
        QTest::addColumn<QByteArray>("chosen");
        const auto row = [](const char* name, const char* user, const char* session,
                            const char* wayland, const char* x11, const char* chosen) {
            QTest::newRow(name) << QByteArray(user) << QByteArray(session) << QByteArray(wayland)
                                << QByteArray(x11) << QByteArray(chosen);
        };
        row("Wayland session with XWayland", "", "wayland", "wayland-0", ":0", "xcb");
        row("a Wayland display, no session type", "", "", "wayland-0", ":1", "xcb");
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
};

QTEST_APPLESS_MAIN(tst_DisplayChoice)
#include "tst_display_choice.moc"
