// The player in a Wayland session, on real compositors (weston and sway, headless, with
// XWayland): it runs as an X client there unless the user names Wayland, and either way the
// colour key shows the desktop through, video shows, the window answers and a close ends it
// cleanly; under sway, waybar is the tray. Pictures of the screen come from weston's own
// screenshooter and from grim.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "PrivateBus.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace qarn::test;

namespace {

class Compositor {
public:
    virtual ~Compositor() = default;
    // The Wayland socket, whole path; the X display of its XWayland.
    virtual QString socket() const = 0;
    virtual QString x11Display() const = 0;
    // The whole screen as the compositor draws it; null when it could not be taken.
    virtual QImage screenshot() = 0;
};

class Weston : public Compositor {
public:
    // scale: the output's, as a HiDPI screen has it.
    bool start(QString* error, int scale = 1) {
        if (!m_runtime.isValid() || !m_work.isValid())
            return *error = "no temporary folder", false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--xwayland",
                                   "--debug", "--socket=qarn-test", "--width=1024", "--height=768",
                                   "--scale=" + QString::number(scale),
                                   "--log=" + m_work.filePath("weston.log")});
        if (!m_process.waitForStarted())
            return *error = "weston does not start", false;
        const QRegularExpression listening("xserver listening on display (:[0-9]+)");
        QDeadlineTimer deadline(kPlayerWaitMs);
        while (!deadline.hasExpired()) {
            QFile log(m_work.filePath("weston.log"));
            if (log.open(QIODevice::ReadOnly)) {
                const auto match = listening.match(QString::fromUtf8(log.readAll()));
                if (match.hasMatch() && QFile::exists(socket())) {
                    m_x11Display = match.captured(1);
                    return true;
                }
            }
            if (m_process.state() == QProcess::NotRunning)
                break;
            QTest::qWait(50);
        }
        return *error = "weston did not come up: " + QString::fromUtf8(m_process.readAll()), false;
    }
    ~Weston() {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    QString socket() const override { return m_runtime.filePath("qarn-test"); }
    QString x11Display() const override { return m_x11Display; }

    QImage screenshot() override {
        QDir work(m_work.path());
        for (const QString& old : work.entryList({"wayland-screenshot*.png"}))
            work.remove(old);
        QProcess shooter;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("WAYLAND_DISPLAY", "qarn-test");
        shooter.setProcessEnvironment(env);
        shooter.setWorkingDirectory(m_work.path());
        shooter.start("weston-screenshooter", {});
        shooter.waitForFinished(kPlayerWaitMs);
        const QStringList shots = work.entryList({"wayland-screenshot*.png"});
        return shots.isEmpty()
                   ? QImage()
                   : QImage(work.filePath(shots.first())).convertToFormat(QImage::Format_RGB32);
    }

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    QProcess m_process;
    QString m_x11Display;
};

// sway, with waybar as its bar and tray (the StatusNotifier watcher and host). sway will not run
// as root: then it runs as nobody, in folders handed to that user, on a bus open to any user.
class Sway : public Compositor {
public:
    bool start(const QString& busAddress, QString* error) {
        if (!m_runtime.isValid() || !m_work.isValid())
            return *error = "no temporary folder", false;
        const QString work = m_work.path();
        writeBytes(work + "/waybar.json",
                   R"({"layer": "top", "position": "top", "height": 30, "modules-right": ["tray"],)"
                   R"( "tray": {"icon-size": 22, "spacing": 4}})");
        // Windows float, as on the stacking desktops, so that the player keeps its size.
        writeBytes(work + "/config",
                   ("xwayland enable\n"
                    "output * resolution 1024x768 bg #3070a0 solid_color\n"
                    "for_window [app_id=\".*\"] floating enable\n"
                    "for_window [class=\".*\"] floating enable\n"
                    // XWayland runs as sway's user and takes only that user's clients: the
                    // test's root too.
                    "exec sh -c 'xhost +si:localuser:root >/dev/null 2>&1; echo \"$DISPLAY\" > " +
                    work + "/display.tmp && mv " + work + "/display.tmp " + work +
                    "/display'\n"
                    "exec waybar -c " +
                    work + "/waybar.json\n")
                       .toUtf8());
        QStringList command{"sway", "-c", work + "/config"};
        if (QFileInfo("/proc/self").ownerId() == 0) {
            QProcess chown;
            chown.start("chown", {"-R", "65534:65534", m_runtime.path(), work});
            if (!chown.waitForFinished(kPlayerWaitMs) || chown.exitCode() != 0)
                return *error = "cannot hand the folders to nobody", false;
            command =
                QStringList{"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"} +
                command;
        }
        QProcessEnvironment env;
        env.insert("PATH", qEnvironmentVariable("PATH"));
        env.insert("HOME", work);
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("DBUS_SESSION_BUS_ADDRESS", busAddress);
        env.insert("WLR_BACKENDS", "headless");
        env.insert("WLR_RENDERER", "pixman");
        env.insert("WLR_LIBINPUT_NO_DEVICES", "1");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(work + "/sway.log");
        m_process.start(command.takeFirst(), command);
        if (!m_process.waitForStarted())
            return *error = "sway does not start", false;
        QDeadlineTimer deadline(kPlayerWaitMs);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            QFile display(work + "/display");
            const QStringList sockets = QDir(m_runtime.path())
                                            .entryList({"wayland-*"}, QDir::System)
                                            .filter(QRegularExpression("^wayland-[0-9]+$"));
            if (!sockets.isEmpty() && display.open(QIODevice::ReadOnly)) {
                m_socket = m_runtime.filePath(sockets.first());
                m_x11Display = QString::fromUtf8(display.readAll()).trimmed();
                return true;
            }
            QTest::qWait(50);
        }
        QFile log(work + "/sway.log");
        log.open(QIODevice::ReadOnly);
        return *error = "sway did not come up: " + QString::fromUtf8(log.readAll()), false;
    }
    ~Sway() override {
        // waybar goes with sway: it loses its display.
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    QString socket() const override { return m_socket; }
    QString x11Display() const override { return m_x11Display; }

    QImage screenshot() override {
        QProcess grim;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("WAYLAND_DISPLAY", m_socket);
        grim.setProcessEnvironment(env);
        grim.start("grim", {"-t", "ppm", "-"});
        if (!grim.waitForFinished(kPlayerWaitMs) || grim.exitCode() != 0)
            return {};
        return QImage::fromData(grim.readAllStandardOutput(), "PPM")
            .convertToFormat(QImage::Format_RGB32);
    }

private:
    QTemporaryDir m_runtime;
    QTemporaryDir m_work;
    QProcess m_process;
    QString m_socket;
    QString m_x11Display;
};

// Where the picture lies whole in the screenshot (its left-out colour, its bottom-left pixel,
// matching anything); nothing when it is not there. A blurred picture (a compositor scaling a
// window smoothly) may differ by a few steps in most pixels, and more at its edges.
std::optional<QPoint> find(const QImage& screen, const QImage& picture, bool blurred = false) {
    const QRgb leftOut = picture.pixel(0, picture.height() - 1);
    const int steps = blurred ? 24 : 0;
    int shown = 0;
    for (int py = 0; py < picture.height(); ++py)
        for (int px = 0; px < picture.width(); ++px)
            shown += picture.pixel(px, py) != leftOut;
    const int allowedMisses = blurred ? shown / 5 : 0;
    auto near = [steps](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) <= steps && qAbs(qGreen(a) - qGreen(b)) <= steps &&
               qAbs(qBlue(a) - qBlue(b)) <= steps;
    };
    for (int y = 0; y + picture.height() <= screen.height(); ++y)
        for (int x = 0; x + picture.width() <= screen.width(); ++x) {
            int misses = 0;
            for (int py = 0; misses <= allowedMisses && py < picture.height(); ++py)
                for (int px = 0; misses <= allowedMisses && px < picture.width(); ++px)
                    misses += picture.pixel(px, py) != leftOut &&
                              !near(screen.pixel(x + px, y + py), picture.pixel(px, py));
            if (misses <= allowedMisses)
                return QPoint(x, y);
        }
    return std::nullopt;
}

// Pixels within a few steps of the colour: what an encoder leaves of a flat one.
int pixelsNear(const QImage& screen, QRgb colour) {
    int near = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb p = screen.pixel(x, y);
            near += qAbs(qRed(p) - qRed(colour)) <= 12 && qAbs(qGreen(p) - qGreen(colour)) <= 12 &&
                    qAbs(qBlue(p) - qBlue(colour)) <= 12;
        }
    return near;
}

} // namespace

class TestE2eWayland : public QObject {
    Q_OBJECT
    std::unique_ptr<Weston> m_weston;
    std::unique_ptr<Weston> m_westonAtScale2;
    PrivateBus m_swayBus;
    std::unique_ptr<Sway> m_sway;
    QString m_noSway;

    Compositor* compositor(const QString& name) {
        if (name == "sway")
            return m_sway.get();
        return name == "weston at scale 2" ? m_westonAtScale2.get() : m_weston.get();
    }

    // The player in the compositor's session, on the platform the user names (none: the
    // player's own choice).
    void startPlayer(QProcess& player, const PlayerSandbox& box, Compositor& c,
                     const QString& userPlatform, const QStringList& arguments, bool withX = true) {
        QProcessEnvironment env = box.environment();
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("WAYLAND_DISPLAY", c.socket());
        if (withX)
            env.insert("DISPLAY", c.x11Display());
        else
            env.remove("DISPLAY");
        if (&c == m_sway.get())
            env.insert("DBUS_SESSION_BUS_ADDRESS", m_swayBus.address());
        if (!userPlatform.isEmpty())
            env.insert("QT_QPA_PLATFORM", userPlatform);
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(box.executable(), arguments);
    }

private slots:
    void initTestCase() {
        if (findTool("weston").isEmpty() || findTool("weston-screenshooter").isEmpty() ||
            findTool("Xwayland").isEmpty())
            QSKIP("needs weston and XWayland (the test command installs them)");
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                           "/platforms/libqwayland-generic.so"))
            QSKIP("needs Qt's Wayland platform (qt6-wayland, which the test command installs)");
        m_weston = std::make_unique<Weston>();
        QString error;
        QVERIFY2(m_weston->start(&error), qPrintable(error));
        m_westonAtScale2 = std::make_unique<Weston>();
        QVERIFY2(m_westonAtScale2->start(&error, 2), qPrintable(error));
        if (findTool("sway").isEmpty() || findTool("waybar").isEmpty() ||
            findTool("grim").isEmpty())
            m_noSway = "needs sway, waybar and grim (the test command installs them)";
        else {
            QVERIFY2(m_swayBus.start(true), qPrintable(m_swayBus.errorString()));
            m_sway = std::make_unique<Sway>();
            QVERIFY2(m_sway->start(m_swayBus.address(), &error), qPrintable(error));
        }
    }
    void cleanupTestCase() {
        m_weston.reset();
        m_westonAtScale2.reset();
        m_sway.reset();
        m_swayBus.stop();
    }

    void runsInAWaylandSession_data() {
        QTest::addColumn<QString>("compositor");
        QTest::addColumn<QString>("userPlatform");
        QTest::addColumn<bool>("onX");
        QTest::addColumn<int>("scale"); // the screen's pixels to the window's
        for (const char* c : {"weston", "sway"}) {
            QTest::addRow("%s, as the player chooses: XWayland", c) << c << QString() << true << 1;
            QTest::addRow("%s, the user names Wayland", c) << c << QString("wayland") << false << 1;
        }
        // A HiDPI output: the compositor doubles an X window, smoothly; a Wayland one draws at
        // twice the size itself.
        QTest::addRow("weston at scale 2, as the player chooses: XWayland")
            << "weston at scale 2" << QString() << true << 2;
        QTest::addRow("weston at scale 2, the user names Wayland")
            << "weston at scale 2" << QString("wayland") << false << 2;
    }
    void runsInAWaylandSession() {
        QFETCH(QString, compositor);
        QFETCH(QString, userPlatform);
        QFETCH(bool, onX);
        QFETCH(int, scale);
        if (compositor == "sway" && !m_sway)
            QSKIP(qPrintable(m_noSway));
        Compositor& c = *this->compositor(compositor);
        // At an integer scale the picture's pixels are repeated, never blended.
        const QImage bmp = QImage(PlayerSandbox().programDir() + "/thems/default/play.bmp")
                               .convertToFormat(QImage::Format_RGB32);
        const QImage play = bmp.scaled(bmp.size() * scale);
        QVERIFY(!play.isNull());
        // The desktop alone, once the shell has drawn it and no earlier window is left on it.
        QImage before;
        QDeadlineTimer settled(kPlayerWaitMs);
        for (QImage last; !settled.hasExpired(); QTest::qWait(100)) {
            before = c.screenshot();
            if (!before.isNull() && before == last && !find(before, play))
                break;
            last = before;
        }
        QVERIFY(!before.isNull());

        PlayerSandbox box;
        // Clear of weston's panel, which covers the screen's top where the default place is, for
        // when weston keeps the place an X window asks for.
        writeBytes(box.programDir() + "/qarn-player.INI", "[Form]\nLeft=200\nTop=200\n");
        QProcess player;
        startPlayer(player, box, c, userPlatform, {});
        QVERIFY(player.waitForStarted());

        // The play button, wherever the compositor put the window.
        std::optional<QPoint> at;
        QImage shot;
        QDeadlineTimer deadline(kPlayerWaitMs);
        while (!at && !deadline.hasExpired()) {
            QTest::qWait(200);
            shot = c.screenshot();
            at = find(shot, play, onX && scale != 1);
        }
        QVERIFY2(at, "the window never showed its play button");
        // The default theme's panel beside the buttons is in the key colour: the desktop shows.
        // Weston lays its shadow under an X window's whole area, which may darken it there.
        const QPoint o = *at - QPoint(1, 0) * scale;
        const QPoint panel = o + QPoint(150, 5) * scale;
        const QRgb seen = shot.pixel(panel), desktop = before.pixel(panel);
        if (onX)
            QVERIFY2(seen != qRgb(226, 226, 226) && qRed(seen) <= qRed(desktop) &&
                         qGreen(seen) <= qGreen(desktop) && qBlue(seen) <= qBlue(desktop),
                     qPrintable(QString::number(seen, 16)));
        else
            QCOMPARE(seen, desktop);
        const QPoint button = o + QPoint(12, 11) * scale;
        QVERIFY(shot.pixel(button) != before.pixel(button));

        // An X client exactly when the player chose X.
        QProcess search;
        QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
        xEnv.insert("DISPLAY", c.x11Display());
        search.setProcessEnvironment(xEnv);
        search.start("xdotool", {"search", "--pid", QString::number(player.processId())});
        QVERIFY(search.waitForFinished(kPlayerWaitMs));
        QCOMPARE(!search.readAllStandardOutput().trimmed().isEmpty(), onX);

        closePlayer(player); // as the session's end does
    }

    // A video plays in a window of its own, drawn by the engine on the window system the player
    // runs on, and the window goes with the player.
    void videoShowsInAWindowOfItsOwn_data() {
        QTest::addColumn<QString>("compositor");
        QTest::addColumn<QString>("userPlatform");
        QTest::addColumn<bool>("withX");
        for (const char* c : {"weston", "sway"}) {
            QTest::addRow("%s, as the player chooses: XWayland", c) << c << QString() << true;
            QTest::addRow("%s, the user names Wayland", c) << c << QString("wayland") << true;
        }
        // The engine's own Wayland output (sway's; weston's needs OpenGL it lacks headless).
        QTest::addRow("sway, no XWayland") << "sway" << QString() << false;
    }
    void videoShowsInAWindowOfItsOwn() {
        QFETCH(QString, compositor);
        QFETCH(QString, userPlatform);
        QFETCH(bool, withX);
        if (compositor == "sway" && !m_sway)
            QSKIP(qPrintable(m_noSway));
        Compositor& c = *this->compositor(compositor);
        QTemporaryDir media;
        const QString clip = media.filePath("green.avi");
        const QRgb green = qRgb(0x20, 0xc0, 0x40);
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                "color=c=0x20c040:s=320x240:r=25:d=60", "-f", "lavfi", "-i",
                                "sine=f=440:d=60", "-c:v", "mpeg4", "-q:v", "2", "-c:a",
                                "pcm_s16le", "-shortest", clip});
        QVERIFY2(ffmpeg.waitForFinished(kPlayerWaitMs) && ffmpeg.exitCode() == 0,
                 "ffmpeg made no clip (the test command installs it)");

        PlayerSandbox box;
        writeBytes(box.programDir() + "/qarn-player.INI", "[Form]\nLeft=200\nTop=200\n");
        QProcess player;
        startPlayer(player, box, c, userPlatform, {clip}, withX);
        QVERIFY(player.waitForStarted());

        // Most of the clip's 320 x 240 in its colour: the video, whole.
        int seen = 0;
        QDeadlineTimer deadline(kPlayerWaitMs);
        while (seen < 320 * 240 / 2 && !deadline.hasExpired()) {
            QTest::qWait(200);
            seen = pixelsNear(c.screenshot(), green);
        }
        QVERIFY2(seen >= 320 * 240 / 2, qPrintable(QString("%1 pixels of the clip").arg(seen)));

        closePlayer(player);
        QARN_TRY_VERIFY(pixelsNear(c.screenshot(), green) < 320 * 240 / 10, kPlayerWaitMs);
    }

    // waybar is the tray under sway: the item registers and shows there, its activation plays
    // and pauses, its menu (the player's) minimizes into the tray, and activation restores. waybar
    // is asked on the bus as its clicks would ask: headless sway has no pointer to click with.
    void swayTrayIsWaybar() {
        if (!m_sway)
            QSKIP(qPrintable(m_noSway));
        auto call = [&](const QString& dest, const QString& path, const QString& method,
                        const QStringList& arguments = {}) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DBUS_SESSION_BUS_ADDRESS", m_swayBus.address());
            p.setProcessEnvironment(env);
            p.start("dbus-send",
                    QStringList{"--session", "--print-reply", "--dest=" + dest, path, method} +
                        arguments);
            p.waitForFinished(kPlayerWaitMs);
            return QString::fromUtf8(p.readAllStandardOutput());
        };
        auto get = [&](const QString& dest, const QString& path, const QString& iface,
                       const QString& property) {
            return call(dest, path, "org.freedesktop.DBus.Properties.Get",
                        {"string:" + iface, "string:" + property});
        };
        auto status = [&] {
            return get("org.mpris.MediaPlayer2.qarn_player", "/org/mpris/MediaPlayer2",
                       "org.mpris.MediaPlayer2.Player", "PlaybackStatus");
        };
        const QImage bare = m_sway->screenshot();
        QVERIFY(!bare.isNull());

        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("tone.wav"), 60000);
        PlayerSandbox box;
        writeBytes(box.programDir() + "/qarn-player.INI",
                   "[Form]\nLeft=200\nTop=200\n[Init]\nLastFile=" + QFile::encodeName(wav) + "\n");
        QProcess player;
        startPlayer(player, box, *m_sway, QString(), {});
        QVERIFY(player.waitForStarted());
        auto visible = [&] {
            QProcess search;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("DISPLAY", m_sway->x11Display());
            search.setProcessEnvironment(env);
            search.start("xdotool",
                         {"search", "--onlyvisible", "--pid", QString::number(player.processId())});
            search.waitForFinished(kPlayerWaitMs);
            return !search.readAllStandardOutput().trimmed().isEmpty();
        };
        QARN_TRY_VERIFY(visible(), kPlayerWaitMs);

        // Registered with waybar's watcher, its tip the file's name, drawn in the bar.
        const QRegularExpression service(QStringLiteral("string \"([^\"/]+)(/[^\"]*)?\""));
        QString item;
        QARN_TRY_VERIFY(
            !(item =
                  service
                      .match(get("org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                 "org.kde.StatusNotifierWatcher", "RegisteredStatusNotifierItems"))
                      .captured(1))
                 .isEmpty(),
            kPlayerWaitMs);
        QTRY_VERIFY(get(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ToolTip")
                        .contains("tone.wav"));
        auto barChanged = [&] {
            const QImage now = m_sway->screenshot();
            int changed = 0;
            for (int y = 0; y < 30 && y < now.height(); ++y)
                for (int x = 0; x < now.width(); ++x)
                    changed += now.pixel(x, y) != bare.pixel(x, y);
            return changed;
        };
        QARN_TRY_VERIFY(barChanged() > 50, kPlayerWaitMs);

        // Activation plays, then pauses.
        auto activate = [&] {
            call(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate",
                 {"int32:0", "int32:0"});
        };
        activate();
        QARN_TRY_VERIFY(status().contains("Playing"), kPlayerWaitMs);
        activate();
        QARN_TRY_VERIFY(status().contains("Paused"), kPlayerWaitMs);

        // The menu's Minimize hides the window in the tray; the same item, then Restore, brings it
        // back.
        const QString menu =
            QRegularExpression("object path \"([^\"]+)\"")
                .match(get(item, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Menu"))
                .captured(1);
        QVERIFY(!menu.isEmpty());
        // The id of the item with this label, once the menu shows it; empty before.
        auto itemLabelled = [&](const QString& label) {
            call(item, menu, "com.canonical.dbusmenu.AboutToShow", {"int32:0"});
            const QString layout = call(item, menu, "com.canonical.dbusmenu.GetLayout",
                                        {"int32:0", "int32:-1", "array:string:"});
            // Each item: its id, then its properties, the label among them.
            const QRegularExpression entry("int32 ([0-9]+)\\s+array \\[[^\\]]*?string \"label\"\\s+"
                                           "variant\\s+string \"_?" +
                                           label + "\"");
            return entry.match(layout).captured(1);
        };
        auto click = [&](const QString& id) {
            call(item, menu, "com.canonical.dbusmenu.Event",
                 {"int32:" + id, "string:clicked", "variant:int32:0", "uint32:0"});
        };
        QString id;
        QVERIFY(!(id = itemLabelled("Minimize")).isEmpty());
        click(id);
        QARN_TRY_VERIFY(!visible(), kPlayerWaitMs);
        // The same item now reads Restore, and brings the window back.
        QVERIFY(QTest::qWaitFor([&] { return !(id = itemLabelled("Restore")).isEmpty(); },
                                kPlayerWaitMs));
        click(id);
        QARN_TRY_VERIFY(visible(), kPlayerWaitMs);
        // Hidden again, the host's activation brings it back too.
        QVERIFY(QTest::qWaitFor([&] { return !(id = itemLabelled("Minimize")).isEmpty(); },
                                kPlayerWaitMs));
        click(id);
        QARN_TRY_VERIFY(!visible(), kPlayerWaitMs);
        activate();
        QARN_TRY_VERIFY(visible(), kPlayerWaitMs);
        QVERIFY(status().contains("Paused"));

        player.terminate();
        QVERIFY(player.waitForFinished(kPlayerWaitMs));
        QCOMPARE(player.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eWayland)
#include "tst_e2e_wayland.moc"
