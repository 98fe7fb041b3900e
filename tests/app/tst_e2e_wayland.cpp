// The player in a Wayland session, on a real compositor (weston, headless, with XWayland): it
// runs as an X client there unless the user names Wayland, and either way the colour key shows
// the desktop through, the window answers and a close ends it cleanly. Pictures of the screen
// come from weston's own screenshooter.
#include "PlayerProcess.h"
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

class Weston {
public:
    bool start(QString* error) {
        if (!m_runtime.isValid() || !m_work.isValid())
            return *error = "no temporary folder", false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start("weston", {"--backend=headless-backend.so", "--use-pixman", "--xwayland",
                                   "--debug", "--socket=qarn-test", "--width=1024", "--height=768",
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
    QString socket() const { return m_runtime.filePath("qarn-test"); }
    QString x11Display() const { return m_x11Display; }

    // The whole screen as weston draws it.
    QImage screenshot() {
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

// Where the picture lies whole in the screenshot (its left-out colour, its bottom-left pixel,
// matching anything); nothing when it is not there.
std::optional<QPoint> find(const QImage& screen, const QImage& picture) {
    const QRgb leftOut = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y + picture.height() <= screen.height(); ++y)
        for (int x = 0; x + picture.width() <= screen.width(); ++x) {
            bool whole = true;
            for (int py = 0; whole && py < picture.height(); ++py)
                for (int px = 0; whole && px < picture.width(); ++px)
                    whole = picture.pixel(px, py) == leftOut ||
                            screen.pixel(x + px, y + py) == picture.pixel(px, py);
            if (whole)
                return QPoint(x, y);
        }
    return std::nullopt;
}

} // namespace

class TestE2eWayland : public QObject {
    Q_OBJECT
    std::unique_ptr<Weston> m_weston;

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
    }
    void cleanupTestCase() { m_weston.reset(); }

    void runsInAWaylandSession_data() {
        QTest::addColumn<QString>("userPlatform");
        QTest::addColumn<bool>("onX");
        QTest::newRow("as the player chooses: XWayland") << QString() << true;
        QTest::newRow("the user names Wayland") << QString("wayland") << false;
    }
    void runsInAWaylandSession() {
        QFETCH(QString, userPlatform);
        QFETCH(bool, onX);
        const QImage play = QImage(PlayerSandbox().programDir() + "/thems/default/play.bmp")
                                .convertToFormat(QImage::Format_RGB32);
        QVERIFY(!play.isNull());
        // The desktop alone, once the shell has drawn it and no earlier window is left on it.
        QImage before;
        QDeadlineTimer settled(kPlayerWaitMs);
        for (QImage last; !settled.hasExpired(); QTest::qWait(100)) {
            before = m_weston->screenshot();
            if (!before.isNull() && before == last && !find(before, play))
                break;
            last = before;
        }
        QVERIFY(!before.isNull());

        PlayerSandbox box;
        // Clear of weston's panel, which covers the screen's top where the default place is, for
        // when weston keeps the place an X window asks for.
        writeBytes(box.programDir() + "/qarn-player.INI", "[Form]\nLeft=200\nTop=200\n");
        QProcessEnvironment env = box.environment();
        env.insert("XDG_SESSION_TYPE", "wayland");
        env.insert("WAYLAND_DISPLAY", m_weston->socket());
        env.insert("DISPLAY", m_weston->x11Display());
        if (!userPlatform.isEmpty())
            env.insert("QT_QPA_PLATFORM", userPlatform);
        QProcess player;
        player.setProcessEnvironment(env);
        player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        player.start(box.executable(), {});
        QVERIFY(player.waitForStarted());

        // The play button, wherever the compositor put the window.
        std::optional<QPoint> at;
        QImage shot;
        QDeadlineTimer deadline(kPlayerWaitMs);
        while (!at && !deadline.hasExpired()) {
            QTest::qWait(200);
            shot = m_weston->screenshot();
            at = find(shot, play);
        }
        QVERIFY2(at, "the window never showed its play button");
        // The default theme's panel beside the buttons is in the key colour: the desktop shows.
        // Weston lays its shadow under an X window's whole area, which may darken it there.
        const QPoint o = *at - QPoint(1, 0);
        const QPoint panel = o + QPoint(150, 5);
        const QRgb seen = shot.pixel(panel), desktop = before.pixel(panel);
        if (onX)
            QVERIFY2(seen != qRgb(226, 226, 226) && qRed(seen) <= qRed(desktop) &&
                         qGreen(seen) <= qGreen(desktop) && qBlue(seen) <= qBlue(desktop),
                     qPrintable(QString::number(seen, 16)));
        else
            QCOMPARE(seen, desktop);
        QVERIFY(shot.pixel(o + QPoint(12, 11)) != before.pixel(o + QPoint(12, 11)));

        // An X client exactly when the player chose X.
        QProcess search;
        QProcessEnvironment xEnv = QProcessEnvironment::systemEnvironment();
        xEnv.insert("DISPLAY", m_weston->x11Display());
        search.setProcessEnvironment(xEnv);
        search.start("xdotool", {"search", "--pid", QString::number(player.processId())});
        QVERIFY(search.waitForFinished(kPlayerWaitMs));
        QCOMPARE(!search.readAllStandardOutput().trimmed().isEmpty(), onX);

        player.terminate(); // as the session's end does
        QVERIFY(player.waitForFinished(kPlayerWaitMs));
        QCOMPARE(player.exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eWayland)
#include "tst_e2e_wayland.moc"
