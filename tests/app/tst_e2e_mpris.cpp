// The real player on a session bus of the test's own, driven by playerctl as the desktop's
// media keys would: play-pause, next, previous, stop, status and metadata read back, loop and
// shuffle reaching the menu's ticks, and calls with nothing open answered without harm.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "PrivateBus.h"
#include "TestEnv.h"
#include "platform/PlayerFiles.h"

#include <QtTest>

using namespace qarn::test;

class TestE2eMpris : public QObject {
    Q_OBJECT
    PrivateBus m_bus;

    QProcessEnvironment env(const PlayerSandbox& box) const {
        QProcessEnvironment e = box.environment();
        e.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        return e;
    }
    // playerctl's answer for the player; the exit code through ok.
    QString ctl(const PlayerSandbox& box, const QStringList& args, bool* ok = nullptr) const {
        QProcess p;
        p.setProcessEnvironment(env(box));
        p.start("playerctl", QStringList{"-p", "qarn_player"} + args);
        p.waitForFinished(10000);
        if (ok)
            *ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    std::unique_ptr<QProcess> start(const PlayerSandbox& box, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env(box));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(box.executable(), args);
        p->waitForStarted();
        return p;
    }
    void close(QProcess& p) {
        p.terminate();
        QVERIFY(p.waitForFinished(kPlayerWaitMs));
        QCOMPARE(p.exitCode(), 0);
    }

private slots:
    void initTestCase() {
        ensurePrivateRuntimeDir();
        if (!haveDisplay())
            QSKIP("needs the test X server");
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
    }

    void mediaKeysDriveTheWindowsCommands() {
        PlayerSandbox box;
        QTemporaryDir media;
        QStringList files;
        for (const char* n : {"a.wav", "b.wav", "c.wav"})
            files << writeWav(media.filePath(n), 20000);
        const QString list = media.filePath("three.qpl");
        qarn::writeQpl(list, files);
        auto player = start(box, {list});
        QTRY_COMPARE_WITH_TIMEOUT(ctl(box, {"status"}), QString("Playing"), kPlayerWaitMs);

        QCOMPARE(ctl(box, {"metadata", "--format",
                           "{{xesam:title}}|{{xesam:url}}|{{mpris:length}}|{{mpris:trackid}}"}),
                 "a.wav|" + QUrl::fromLocalFile(files[0]).toString(QUrl::FullyEncoded) +
                     "|20000000|'/org/example/qarn/track/0'");

        // The state changes are told, not only read back.
        QProcess follow;
        follow.setProcessEnvironment(env(box));
        follow.start("playerctl", {"-p", "qarn_player", "--follow", "status"});
        QVERIFY(follow.waitForStarted());
        QTRY_VERIFY(follow.canReadLine());
        QCOMPARE(follow.readLine().trimmed(), QByteArray("Playing"));
        ctl(box, {"play-pause"});
        QTRY_VERIFY_WITH_TIMEOUT(follow.canReadLine(), kPlayerWaitMs);
        QCOMPARE(follow.readLine().trimmed(), QByteArray("Paused"));
        follow.kill();
        follow.waitForFinished();
        ctl(box, {"play-pause"});
        QCOMPARE(ctl(box, {"status"}), QString("Playing"));

        ctl(box, {"next"});
        QTRY_COMPARE(ctl(box, {"metadata", "xesam:title"}), QString("b.wav"));
        ctl(box, {"previous"});
        QTRY_COMPARE(ctl(box, {"metadata", "xesam:title"}), QString("a.wav"));

        // Seeking: within the track, before its start, past its end, with a stale track id.
        ctl(box, {"position", "5"});
        QTRY_VERIFY(ctl(box, {"position"}).toDouble() >= 5.0);
        ctl(box, {"position", "30-"});
        QVERIFY(ctl(box, {"position"}).toDouble() < 5.0);
        ctl(box, {"position", "99"}); // past the end: ignored
        QVERIFY(ctl(box, {"position"}).toDouble() < 5.0);
        QProcess::execute("dbus-send",
                          {"--bus=" + m_bus.address(), "--print-reply",
                           "--dest=org.mpris.MediaPlayer2.qarn_player", "/org/mpris/MediaPlayer2",
                           "org.mpris.MediaPlayer2.Player.SetPosition",
                           "objpath:/org/example/qarn/track/7", "int64:15000000"});
        QVERIFY(ctl(box, {"position"}).toDouble() < 5.0);

        ctl(box, {"stop"});
        QTRY_COMPARE(ctl(box, {"status"}), QString("Stopped"));

        ctl(box, {"loop", "Playlist"});
        ctl(box, {"shuffle", "On"});
        QCOMPARE(ctl(box, {"loop"}), QString("Playlist"));
        QCOMPARE(ctl(box, {"shuffle"}), QString("On"));
        close(*player);
        // The menu's ticks are what the settings keep at close.
        const qarn::ProfileFile ini = qarn::loadProfile(box.programDir() + "/qarn-player.INI");
        QCOMPARE(ini.readBool(u"Init", u"Repeat", false), true);
        QCOMPARE(ini.readBool(u"Init", u"Random", false), true);
    }

    void nothingOpen() {
        PlayerSandbox box;
        QFile ini(box.programDir() + "/qarn-player.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Init]\nSavePlayList=1\n");
        ini.close();
        qarn::writeQpl(box.programDir() + "/Last.qpl", {});
        auto player = start(box, {});
        QTRY_COMPARE_WITH_TIMEOUT(ctl(box, {"status"}), QString("Stopped"), kPlayerWaitMs);
        bool ok = true;
        ctl(box, {"play"}, &ok);
        QVERIFY(!ok); // an error on the bus, no box on the screen
        QVERIFY(visibleWindows(player->processId(), "Qarn player").isEmpty());
        for (const QStringList& args :
             {QStringList{"next"}, {"previous"}, {"pause"}, {"position", "10"}, {"position", "3-"}})
            ctl(box, args);
        QCOMPARE(ctl(box, {"status"}), QString("Stopped"));
        QCOMPARE(player->state(), QProcess::Running);
        // Quit closes the window the normal way: the settings are written.
        QFile::remove(box.programDir() + "/qarn-player.INI");
        QProcess::execute("dbus-send", {"--bus=" + m_bus.address(), "--print-reply",
                                        "--dest=org.mpris.MediaPlayer2.qarn_player",
                                        "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Quit"});
        QVERIFY(player->waitForFinished(kPlayerWaitMs));
        QCOMPARE(player->exitCode(), 0);
        QVERIFY(QFile::exists(box.programDir() + "/qarn-player.INI"));
    }
};

QTEST_GUILESS_MAIN(TestE2eMpris)
#include "tst_e2e_mpris.moc"
