// The real player with video on X and a real sound server: closing with a video open ends the
// process cleanly every time, and a one-second clip shows its window and keeps it at its end.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

#include <unistd.h>

using namespace qarn::test;

namespace {

constexpr int kWaitMs = kPlayerWaitMs; // catches a hang; the player needs far less

// The window libmpv makes for a file's video is shown. Titles are compared here: xdotool's own
// name search misses some video outputs' windows (SDL's title is UTF8_STRING only).
bool videoWindowShown(qint64 pid, const QString& file) {
    const auto xdotool = [](const QStringList& args) {
        QProcess x;
        x.start("xdotool", args);
        x.waitForFinished(5000);
        return QString::fromUtf8(x.readAllStandardOutput()).trimmed();
    };
    const QString title = QFileInfo(file).fileName() + " - Qarn player";
    for (const QString& window : xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)}))
        if (xdotool({"getwindowname", window}) == title)
            return true;
    return false;
}

// The player's sound streams on the sound server, each as playing (true) or corked (false).
QList<bool> soundStreams(qint64 pid) {
    QList<bool> streams;
    bool corked = false;
    const QString mark = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    for (const QString& raw : pactl({"list", "sink-inputs"}).split('\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith("Corked:"))
            corked = line.endsWith("yes");
        else if (line == mark)
            streams << !corked;
    }
    return streams;
}

enum class Stdin { Pipe, Closed };

std::unique_ptr<QProcess> startPlayer(const PlayerSandbox& box, const QStringList& args,
                                      Stdin stdinMode) {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(box.environment());
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (stdinMode == Stdin::Closed)
        p->setChildProcessModifier([] { ::close(STDIN_FILENO); });
    p->start(box.executable(), args);
    p->waitForStarted();
    return p;
}

// As a user does: the window manager's close key on the main window (openbox: Alt+F4), once
// the window is shown (on a busy machine the video's own window may come first), and again
// while it stays: a key may be lost to a focus on its way. Whether the player ended in time.
bool closeMainWindow(QProcess& player) {
    const qint64 pid = player.processId();
    QString window;
    if (!QTest::qWaitFor([&] { return !(window = visibleWindows(pid).value(0)).isEmpty(); },
                         kWaitMs))
        return false;
    const QDeadlineTimer bound(kWaitMs);
    do {
        pressKeys(window, "alt+F4");
        if (player.waitForFinished(3000))
            return true;
    } while (!bound.hasExpired() && visibleWindows(pid).contains(window));
    return player.state() == QProcess::NotRunning ||
           player.waitForFinished(int(qMax<qint64>(0, bound.remainingTime())));
}

} // namespace

class TestE2eVideo : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ensurePrivateRuntimeDir();
        if (!haveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the X and sound servers that the test command starts");
        if (!haveFfmpeg())
            QSKIP("needs ffmpeg to make the clips");
    }

    void closingWithAVideoOpenEndsCleanly_data() {
        QTest::addColumn<Stdin>("stdinMode");
        QTest::newRow("stdin a pipe") << Stdin::Pipe;
        QTest::newRow("stdin closed") << Stdin::Closed;
    }
    void closingWithAVideoOpenEndsCleanly() {
        QFETCH(Stdin, stdinMode);
        QTemporaryDir media;
        const QString avi = encodeWithFfmpeg(media.filePath("clip.avi"), 5);
        QVERIFY(!avi.isEmpty());
        PlayerSandbox box;
        QVERIFY(box.isValid());
        for (int run = 1; run <= 20; ++run) {
            const QByteArray when = "run " + QByteArray::number(run);
            auto player = startPlayer(box, {avi}, stdinMode);
            const qint64 pid = player->processId();
            // By the clock: each look runs xdotool, and QTRY_* counts looks, not time.
            const bool shown = QTest::qWaitFor([&] { return videoWindowShown(pid, avi); }, kWaitMs);
            if (!shown)
                logThreads(pid);
            QVERIFY2(shown, when + ": no video window");
            QVERIFY2(closeMainWindow(*player), when);
            QVERIFY2(player->exitStatus() == QProcess::NormalExit, when);
            QVERIFY2(player->exitCode() == 0,
                     when + ": exit status " + QByteArray::number(player->exitCode()));
        }
    }

    // Given on the command line, the clip is opened twice at start-up and played; its window
    // comes up and stays when the clip has ended, showing the last picture.
    void shortClipKeepsItsWindow() {
        QTemporaryDir media;
        const QString mpg = encodeWithFfmpeg(media.filePath("short.mpg"), 1);
        QVERIFY(!mpg.isEmpty());
        PlayerSandbox box;
        auto player = startPlayer(box, {mpg}, Stdin::Pipe);
        const qint64 pid = player->processId();
        // Watched together from the start, as the clip is over in a second: the window shows,
        // and the sound stream runs, then is corked at the end.
        bool shown = false;
        bool played = false;
        bool ended = false;
        QElapsedTimer clock;
        clock.start();
        while (!ended && clock.elapsed() < kWaitMs) {
            const QList<bool> streams = soundStreams(pid);
            played = played || streams.contains(true);
            ended = played && streams == QList<bool>{false};
            shown = shown || videoWindowShown(pid, mpg);
            QTest::qWait(20);
        }
        QVERIFY(played);
        QVERIFY(ended);
        QVERIFY(shown);
        QVERIFY(videoWindowShown(pid, mpg));
        QVERIFY(closeMainWindow(*player));
        QCOMPARE(player->exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestE2eVideo)
#include "tst_e2e_video.moc"
