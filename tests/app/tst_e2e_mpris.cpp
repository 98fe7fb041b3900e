// The real player on a session bus of the test's own, driven by playerctl as the desktop's
// media keys would: play-pause, next, previous, stop, status and metadata read back, loop and
// shuffle reaching the menu's ticks, and calls with nothing open answered without harm; the
// interface's errors for what it cannot do, replies that never wait for a box, the file's tags,
// and addresses of names that are not UTF-8.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "PrivateBus.h"
#include "TestEnv.h"
#include "platform/PlayerFiles.h"

#include <QtEndian>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

using namespace qarn::test;

class TestE2eMpris : public QObject {
    Q_OBJECT
    PrivateBus m_bus;
    mutable QString m_lastCtlError;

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
        const bool finished = p.waitForFinished(10000);
        const bool succeeded = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        if (ok)
            *ok = succeeded;
        // What playerctl says when it finds no player, each new message once: a run where no
        // player was ever found left nothing to go on.
        const QString said = finished ? QString::fromUtf8(p.readAllStandardError()).trimmed()
                                      : QStringLiteral("playerctl did not end in 10 s");
        if (!succeeded && said != m_lastCtlError) {
            m_lastCtlError = said;
            qInfo("playerctl %s: %s", qPrintable(args.join(' ')), qPrintable(said));
        }
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    }
    std::unique_ptr<QProcess> start(const PlayerSandbox& box, const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env(box));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // A player that ends before its test does leaves playerctl nothing to find: say so.
        connect(p.get(), &QProcess::finished, this, [](int code, QProcess::ExitStatus status) {
            qInfo("the player ended: exit code %d%s", code,
                  status == QProcess::CrashExit ? ", crashed" : "");
        });
        p->start(box.executable(), args);
        p->waitForStarted();
        return p;
    }
    // A call by dbus-send; its error's name (empty on success) through error.
    QString call(const QStringList& args, QString* error = nullptr) const {
        QProcess p;
        p.start("dbus-send", QStringList{"--bus=" + m_bus.address(), "--print-reply",
                                         "--reply-timeout=" + QString::number(kPlayerWaitMs / 2),
                                         "--dest=org.mpris.MediaPlayer2.qarn_player",
                                         "/org/mpris/MediaPlayer2"} +
                                 args);
        p.waitForFinished(kPlayerWaitMs);
        if (error) {
            const QString err = QString::fromUtf8(p.readAllStandardError());
            *error = p.exitCode() == 0 ? QString() : err.section(':', 0, 0).section(' ', -1);
        }
        return QString::fromUtf8(p.readAllStandardOutput());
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
        QARN_TRY_COMPARE(ctl(box, {"status"}), QString("Playing"), kPlayerWaitMs);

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
        QARN_TRY_VERIFY(follow.canReadLine(), kPlayerWaitMs);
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

        // The menu's Stop keeps the place, where Play goes on: told as paused there.
        ctl(box, {"position", "8"});
        QTRY_VERIFY(ctl(box, {"position"}).toDouble() >= 8.0);
        const QString window = visibleWindows(player->processId()).value(0);
        pressKeys(window, "ctrl+t");
        QTRY_COMPARE(ctl(box, {"status"}), QString("Paused"));
        const double stoppedAt = ctl(box, {"position"}).toDouble();
        QVERIFY2(stoppedAt >= 8.0, qPrintable(QString::number(stoppedAt)));
        ctl(box, {"play"});
        QTRY_COMPARE(ctl(box, {"status"}), QString("Playing"));
        QVERIFY(ctl(box, {"position"}).toDouble() >= stoppedAt);
        // The Stop control goes back to the start.
        ctl(box, {"stop"});
        QTRY_COMPARE(ctl(box, {"status"}), QString("Stopped"));
        QCOMPARE(ctl(box, {"position"}).toDouble(), 0.0);

        // Repeat replays the entry; without it the list wraps.
        for (const auto& [set, readBack] : {std::pair{"Track", "Track"},
                                            {"None", "Playlist"},
                                            {"Playlist", "Playlist"},
                                            {"Track", "Track"}}) {
            ctl(box, {"loop", set});
            QCOMPARE(ctl(box, {"loop"}), QString(readBack));
        }
        ctl(box, {"shuffle", "On"});
        QCOMPARE(ctl(box, {"shuffle"}), QString("On"));
        closePlayer(*player);
        // The menu's ticks are what the settings keep at close.
        const qarn::ProfileFile ini = qarn::loadProfile(box.programDir() + "/qarn-player.INI");
        QCOMPARE(ini.readBool(u"Init", u"Repeat", false), true);
        QCOMPARE(ini.readBool(u"Init", u"Random", false), true);
    }

    // What the interface cannot do is answered with its errors, and a command whose box the
    // player shows is answered before the box: the caller never waits on the user.
    void errorsAndBoxes() {
        PlayerSandbox box;
        QTemporaryDir media;
        const QString bad = media.filePath("bad.mp3");
        writeBytes(bad, QByteArray(4096, '\x5A'));
        writeBytes(box.programDir() + "/qarn-player.INI",
                   "[Init]\nLastFile=" + bad.toUtf8() + "\n");
        auto player = start(box, {});
        // On the clock, not by tries: each try may wait for playerctl.
        if (!QTest::qWaitFor([&] { return ctl(box, {"status"}) == "Stopped"; }, kPlayerWaitMs)) {
            logThreads(player->processId());
            QFAIL("the player never told the desktop it is stopped");
        }

        const QString player2 = "org.mpris.MediaPlayer2.Player";
        const struct {
            QStringList args;
            const char* error;
        } refused[] = {
            {{player2 + ".OpenUri", "string:http://example.org/a.mp3"},
             "org.freedesktop.DBus.Error.NotSupported"},
            {{player2 + ".OpenUri", "string:file://server/m/a.mp3"},
             "org.freedesktop.DBus.Error.NotSupported"},
            {{"org.freedesktop.DBus.Properties.Set", "string:" + player2, "string:LoopStatus",
              "variant:string:Garbage"},
             "org.freedesktop.DBus.Error.InvalidArgs"},
        };
        for (const auto& r : refused) {
            QString error;
            call(r.args, &error);
            QCOMPARE(error, QString(r.error));
        }

        // The damaged file: the reply first, the box after it.
        QString error = "none yet";
        call({player2 + ".PlayPause"}, &error);
        QCOMPARE(error, QString());
        QARN_TRY_COMPARE(visibleWindows(player->processId(), "Qarn player").size(), 1,
                         kPlayerWaitMs);
        player->kill();
        player->waitForFinished(kPlayerWaitMs);
    }

    // Title, artist and album from the file's own tags; the address of a name that is not
    // UTF-8 opens that file and is told back the same.
    void tagsAndNames() {
        PlayerSandbox box;
        QTemporaryDir media;
        const QByteArray name = QFile::encodeName(media.path()) + "/\xEF\xE5\xF1\xED\xFF.wav";
        const QString made = writeWav(media.filePath("made.wav"), 20000);
        QByteArray wav = readBytes(made);
        // A LIST INFO chunk after "fmt ": title, artist, album.
        const auto le32 = [](qsizetype v) {
            QByteArray b(4, '\0');
            qToLittleEndian<quint32>(quint32(v), b.data());
            return b;
        };
        QByteArray info = "INFO";
        for (const auto& [id, value] :
             {std::pair{"INAM", "Песня"}, {"IART", "The Band"}, {"IPRD", "Live"}}) {
            const QByteArray v = QByteArray(value) + '\0';
            info += QByteArray(id) + le32(v.size()) + v + QByteArray(v.size() % 2, '\0');
        }
        wav.insert(36, "LIST" + le32(info.size()) + info);
        wav.replace(4, 4, le32(wav.size() - 8));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, wav.constData(), size_t(wav.size())), ssize_t(wav.size()));
        ::close(fd);
        const QString url =
            "file://" + QUrl::toPercentEncoding(media.path(), "/") + "/%EF%E5%F1%ED%FF.wav";

        auto player = start(box, {});
        QARN_TRY_COMPARE(ctl(box, {"status"}), QString("Stopped"), kPlayerWaitMs);
        QString error;
        call({"org.mpris.MediaPlayer2.Player.OpenUri", "string:" + url}, &error);
        QCOMPARE(error, QString());
        QARN_TRY_COMPARE(ctl(box, {"status"}), QString("Playing"), kPlayerWaitMs);
        QARN_TRY_COMPARE(
            ctl(box, {"metadata", "--format", "{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}"}),
            QString::fromUtf8("Песня|The Band|Live"), kPlayerWaitMs);
        QCOMPARE(ctl(box, {"metadata", "xesam:url"}), url);
        closePlayer(*player);
        QVERIFY(removeTree(media.path())); // QTemporaryDir cannot name the file
    }

    // A start with the last file only named loads no media engine, whatever the desktop asks
    // before the file's check answers, and when the check never answers (a starved machine: here
    // a check that hangs) it is still loaded only to play.
    void anIdleStartLoadsNoEngine() {
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("last.wav"), 3000);
        PlayerSandbox box;
        writeBytes(box.programDir() + "/qarn-player.INI",
                   "[Init]\nLastFile=" + QFile::encodeName(wav) + "\n");
        const QString probe = box.programDir() + "/qarn-probe";
        QVERIFY(QFile::remove(probe));
        writeBytes(probe, "#!/bin/sh\nexec sleep 600\n");
        QVERIFY(QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner));
        auto player = start(box, {});
        const qint64 pid = player->processId();
        auto engineLoaded = [pid] {
            QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqarn-media.so");
        };
        auto checksRunning = [pid] {
            QProcess pgrep;
            pgrep.start("pgrep", {"-P", QString::number(pid), "-x", "sleep"});
            pgrep.waitForFinished(10000);
            return pgrep.exitCode() == 0;
        };
        // The desktop's media controls ask for everything they show while the check hangs.
        QARN_TRY_COMPARE(ctl(box, {"status"}), QString("Stopped"), kPlayerWaitMs);
        QVERIFY(checksRunning());
        QVERIFY(!ctl(box, {"metadata"}).isEmpty());
        ctl(box, {"position"});
        QVERIFY(!engineLoaded());
        // The check is given up; the file stays named, and the engine is still not loaded.
        QARN_TRY_VERIFY(!checksRunning(), kPlayerWaitMs);
        QCOMPARE(ctl(box, {"metadata", "xesam:url"}), QUrl::fromLocalFile(wav).toString());
        QVERIFY(!engineLoaded());
        // Play loads it.
        ctl(box, {"play"});
        QARN_TRY_COMPARE(ctl(box, {"status"}), QString("Playing"), kPlayerWaitMs);
        QVERIFY(engineLoaded());
        player->terminate();
        QVERIFY(player->waitForFinished(kPlayerWaitMs));
        QCOMPARE(player->exitCode(), 0);
    }

    void nothingOpen() {
        PlayerSandbox box;
        QFile ini(box.programDir() + "/qarn-player.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Init]\nSavePlayList=1\n");
        ini.close();
        qarn::writeQpl(box.programDir() + "/Last.qpl", {});
        auto player = start(box, {});
        QARN_TRY_COMPARE(ctl(box, {"status"}), QString("Stopped"), kPlayerWaitMs);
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
