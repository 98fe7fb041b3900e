// The real program under X: one copy per user, and what a second start hands over.
#include "PlayerProcess.h"
#include "TestEnv.h"
#include "core/command/ForwardRecord.h"
#include "platform/CommandChannel.h"
#include "platform/InstanceLock.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using namespace qarn::test;

class TestE2eInstance : public QObject {
    Q_OBJECT

    static QStringList waitForWindow(qint64 pid) {
        // Polls every 100 ms until the player's process shows a visible window or kPlayerWaitMs
        // has passed, and returns the last list found, which is empty on a timeout, so callers can
        // compare its size with 1.
        QStringList found;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kPlayerWaitMs && (found = visibleWindows(pid)).isEmpty())
            QTest::qWait(100);
        return found;
    }

private slots:
    void initTestCase() {
        ensurePrivateRuntimeDir();
        if (!haveDisplay())
            QSKIP("needs an X display (the test command starts Xvfb)");
        if (findTool("xdotool").isEmpty())
            QSKIP("needs xdotool (the test command installs it)");
    }

    void secondStartForwardsAndLeavesOneWindow() {
        PlayerSandbox box;
        QVERIFY(box.isValid());
        auto first = box.start({});
        // The second starts begin only once the first copy shows its window, so each of them meets
        // a copy that is already running.
        QCOMPARE(waitForWindow(first->processId()).size(), 1);

        // A bare start and a start with a switch must each hand over and end with code 0, without
        // a window of their own.
        for (const QStringList& args : {QStringList{}, QStringList{"-next"}}) {
            auto second = box.start(args);
            QVERIFY(second->waitForFinished(kPlayerWaitMs));
            QCOMPARE(second->exitStatus(), QProcess::NormalExit);
            QCOMPARE(second->exitCode(), 0);
        }
        // After both hand-overs there is still exactly one window, and it belongs to the first
        // copy, which is still running.
        QCOMPARE(visibleWindows(first->processId()).size(), 1);
        QCOMPARE(first->state(), QProcess::Running);
        // A session ending the player closes it the normal way.
        first->terminate();
        QVERIFY(first->waitForFinished(kPlayerWaitMs));
        QCOMPARE(first->exitStatus(), QProcess::NormalExit);
        QCOMPARE(first->exitCode(), 0);
    }

    // A copy that cannot take the lock must leave the running copy's channel alone.
    void copyWithoutTheLockLeavesTheChannelAlone() {
        PlayerSandbox box;
        QVERIFY(box.isValid());
        // A folder where the lock file belongs: the lock can be neither taken nor tested.
        QVERIFY(QDir(box.runtimeDir()).mkdir("OnlyOneCopyOfQarnPlayer"));
        const QString socketPath = box.runtimeDir() + "/Qarn_player";
        // The test stands in for the running copy: it listens on the channel's socket path and
        // ignores whatever arrives.
        qarn::CommandChannelServer running([](const QString&) {});
        QVERIFY(running.listen(socketPath));
        // Gives 0 when stat fails. A nonzero value before the start proves the socket file exists,
        // and an unchanged inode afterwards shows the player neither removed nor replaced it.
        auto inode = [&] {
            struct stat st {};
            return ::stat(QFile::encodeName(socketPath).constData(), &st) == 0 ? st.st_ino : 0;
        };
        const auto before = inode();
        QVERIFY(before != 0);

        // Separate channels keep standard error on its own, so the lock message checked at the end
        // can be read from it.
        auto player = box.start({}, {}, QProcess::SeparateChannels);
        QCOMPARE(waitForWindow(player->processId()).size(), 1);
        QCOMPARE(inode(), before);
        player->terminate();
        QVERIFY(player->waitForFinished(kPlayerWaitMs));
        QVERIFY(player->readAllStandardError().contains("no single-instance lock"));
    }

    // The test itself is the running copy: the real program must hand over exactly this.
    void recordReachesRunningCopyExactly_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no arguments") << QStringList{} << "";
        QTest::newRow("switch") << QStringList{"-play"} << "-play";
        QTest::newRow("relative path") << QStringList{"sub dir/a.mp3"} << "\"WD/sub dir/a.mp3\"";
        QTest::newRow("absolute path")
            << QStringList{"/m/My Music/b.wav"} << "\"/m/My Music/b.wav\"";
        QTest::newRow("switch and path") << QStringList{"-last", "c.mid"} << "-last \"WD/c.mid\"";
    }
    void recordReachesRunningCopyExactly() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        PlayerSandbox box;
        QVERIFY(box.isValid());
        QTemporaryDir work;
        // The test holds the lock itself, so the program finds a running copy and forwards its
        // arguments instead of opening a window.
        qarn::InstanceLock lock(QFile::encodeName(box.runtimeDir()).toStdString());
        QCOMPARE(lock.tryAcquire(), qarn::InstanceLock::Result::Acquired);
        QStringList received;
        qarn::CommandChannelServer server([&](const QString& t) { received << t; });
        QVERIFY(server.listen(box.runtimeDir() + "/Qarn_player"));

        // The dynamic loader names every library it loads: a forwarding copy loads no Qt.
        QProcess second;
        QProcessEnvironment env = box.environment();
        // With LD_DEBUG=libs the dynamic loader writes each library it loads, and each init it
        // calls, to standard error. Finding "calling init" proves the log was captured, which
        // makes the absence of libQt meaningful.
        env.insert("LD_DEBUG", "libs");
        second.setProcessEnvironment(env);
        second.setWorkingDirectory(work.path());
        second.start(box.executable(), args);
        // Exactly one record arrives per start, even with no arguments, when it is the empty
        // string.
        QARN_TRY_COMPARE(received.size(), 1, kPlayerWaitMs);
        QARN_TRY_COMPARE(second.state(), QProcess::NotRunning, kPlayerWaitMs);
        QCOMPARE(second.exitCode(), 0);
        // Relative paths are resolved against the working directory and quoted, while switches
        // stay bare and come first. For example, "-last c.mid" run in /tmp/w reaches the server as
        // -last "/tmp/w/c.mid".
        QCOMPARE(received.first(), QString(expected).replace("WD", work.path()));
        const QByteArray loaderLog = second.readAllStandardError();
        QVERIFY(loaderLog.contains("calling init"));
        QVERIFY2(!loaderLog.contains("libQt"), loaderLog.constData());
        QVERIFY(!loaderLog.contains("libqarn-player"));
    }

    void secondStartWithNobodyListeningExitsSilently() {
        PlayerSandbox box;
        // The lock is held but no server listens: the forwarding copy still ends with 0 and writes
        // nothing to standard output.
        qarn::InstanceLock lock(QFile::encodeName(box.runtimeDir()).toStdString());
        QCOMPARE(lock.tryAcquire(), qarn::InstanceLock::Result::Acquired);
        auto second = box.start({"-play"});
        QVERIFY(second->waitForFinished(kPlayerWaitMs));
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
    }

    // Started outside a desktop session: a plain message, not the toolkit's abort.
    void noDisplaySaysSo() {
        PlayerSandbox box;
        QProcess p;
        QProcessEnvironment env = box.environment();
        // All three variables are removed, so the program has no display or platform to fall back
        // on.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(name);
        p.setProcessEnvironment(env);
        p.start(box.executable(), {});
        QVERIFY(p.waitForFinished(kPlayerWaitMs));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        // A normal exit with code 1, not a crash or a signal, is the expected result here.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(p.readAllStandardError().contains("no display to show the window on"),
                 "no message");
    }

    void twoCopiesAtOnceLeaveExactlyOneWindow() {
        PlayerSandbox box;
        auto a = box.start({});
        auto b = box.start({});
        QElapsedTimer t;
        t.start();
        // One of them hands over (or finds nobody yet) and ends.
        while (t.elapsed() < kPlayerWaitMs && a->state() == QProcess::Running &&
               b->state() == QProcess::Running)
            QTest::qWait(50);
        QProcess* survivor = a->state() == QProcess::Running ? a.get() : b.get();
        QProcess* ended = survivor == a.get() ? b.get() : a.get();
        QCOMPARE(ended->state(), QProcess::NotRunning);
        QCOMPARE(ended->exitCode(), 0);
        QCOMPARE(waitForWindow(survivor->processId()).size(), 1);
        survivor->terminate();
        // The result is not checked, since this is only cleanup after the checks above.
        survivor->waitForFinished(kPlayerWaitMs);
    }

    void killedFirstCopyDoesNotBlockTheNext() {
        PlayerSandbox box;
        auto first = box.start({});
        QCOMPARE(waitForWindow(first->processId()).size(), 1);
        ::kill(pid_t(first->processId()), SIGKILL);
        QVERIFY(first->waitForFinished(kPlayerWaitMs));
        auto next = box.start({});
        QCOMPARE(waitForWindow(next->processId()).size(), 1);
        next->terminate();
        QVERIFY(next->waitForFinished(kPlayerWaitMs));
    }
};

// The test process needs no GUI application of its own, because it only inspects the player's
// windows through xdotool.
QTEST_GUILESS_MAIN(TestE2eInstance)
#include "tst_e2e_instance.moc"
