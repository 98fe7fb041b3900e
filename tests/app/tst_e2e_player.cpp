// The real player on X and a real sound server: a file argument is heard, a second start's file
// is heard and its -play pauses and resumes, the playlist comes back at the next start, and a
// system volume the player did not set is left as it is at exit.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "TestEnv.h"
#include "platform/PlayerFiles.h"

#include <QElapsedTimer>
#include <QtEndian>
#include <QtTest>

using namespace qarn::test;

namespace {

// The left channel of the default sink as pactl reports it, in raw units.
int sinkVolume() {
    const QString out = pactl({"get-sink-volume", "@DEFAULT_SINK@"});
    const int slash = out.indexOf('/');
    const int colon = out.lastIndexOf(':', slash);
    return out.mid(colon + 1, slash - colon - 1).trimmed().toInt();
}

// Peak level heard on the null sink's monitor over the given time.
int peakHeard(int ms) {
    QProcess rec;
    rec.start("parec", {"-d", "test.monitor", "--format=s16le", "--channels=1", "--rate=8000",
                        "--latency-msec=50"});
    rec.waitForStarted();
    QTest::qWait(ms);
    rec.terminate();
    rec.waitForFinished(3000);
    const QByteArray pcm = rec.readAllStandardOutput();
    int peak = 0;
    for (qsizetype i = 0; i + 1 < pcm.size(); i += 2)
        peak = qMax(peak, qAbs(int(qFromLittleEndian<qint16>(pcm.constData() + i))));
    return peak;
}

// The sound server's clients that belong to a process, and those of them that have a stream.
QList<int> clientsOf(qint64 pid) {
    QList<int> found;
    int current = -1;
    const QString mark = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    for (const QString& line : pactl({"list", "clients"}).split('\n')) {
        if (line.startsWith("Client #"))
            current = line.mid(8).toInt();
        else if (line.contains(mark))
            found << current;
    }
    return found;
}
QList<int> clientsWithAStream() {
    QList<int> found;
    for (const QString& line : pactl({"list", "short", "sink-inputs"}).split('\n'))
        if (const QStringList cols = line.split('\t'); cols.size() > 2)
            found << cols[2].toInt();
    return found;
}
// The media engine's output stream is there: a file is open.
bool hasSoundStream(qint64 pid) {
    const QList<int> streams = clientsWithAStream();
    for (int c : clientsOf(pid))
        if (streams.contains(c))
            return true;
    return false;
}
// The volume control's connection is there: the start volume has been asked for.
bool hasVolumeClient(qint64 pid) {
    const QList<int> streams = clientsWithAStream();
    for (int c : clientsOf(pid))
        if (!streams.contains(c))
            return true;
    return false;
}

// Listens in stretches of a second until the level is heard or the time is up.
bool heardWithin(int level, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        if (peakHeard(1000) > level)
            return true;
    return false;
}

// Listens in stretches of half a second until nothing above the level is heard.
bool silentWithin(int level, int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        if (peakHeard(500) <= level)
            return true;
    return false;
}

// Starts a second copy with these arguments; true when it handed them over and ended well.
bool forwardedBySecondStart(const PlayerSandbox& box, const QStringList& args) {
    auto second = box.start(args);
    return second->waitForFinished(10000) && second->exitStatus() == QProcess::NormalExit &&
           second->exitCode() == 0;
}

bool waitForWindow(qint64 pid) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        if (!visibleWindows(pid).isEmpty())
            return true;
        QTest::qWait(100);
    }
    return false;
}

} // namespace

class TestE2ePlayer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ensurePrivateRuntimeDir();
        if (!haveDisplay() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
            QSKIP("needs the X and sound servers that the test command starts");
        if (pactl({"info"}).isEmpty())
            QSKIP("the sound server does not answer");
    }

    void fileArgumentIsHeard() {
        PlayerSandbox box;
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("tone.wav"), 6000);
        QVERIFY(peakHeard(300) < 100); // silence before
        auto player = box.start({wav});
        QVERIFY(waitForWindow(player->processId()));
        QVERIFY(heardWithin(1000, 10000));
        closePlayer(*player);
    }

    void secondStartIsHeardAndObeyed() {
        PlayerSandbox box;
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("tone.wav"), 30000);
        const QString silent = writeWav(media.filePath("silent.wav"), 30000, 0);
        auto player = box.start({});
        QVERIFY(waitForWindow(player->processId()));
        // The sample tune is named, not loaded: nothing reaches the sound server.
        QVERIFY(!hasSoundStream(player->processId()));
        QVERIFY(peakHeard(300) < 100);
        // The second copy returns once the running one has handled its command.
        QVERIFY(forwardedBySecondStart(box, {wav}));
        QVERIFY(heardWithin(1000, 10000));
        QVERIFY(forwardedBySecondStart(box, {"-play"}));
        QVERIFY(silentWithin(100, 5000));
        QVERIFY(forwardedBySecondStart(box, {"-play"}));
        QVERIFY(heardWithin(1000, 10000));
        // A silent file after the tone: -last goes back to the tone, -next to the silence.
        QVERIFY(forwardedBySecondStart(box, {silent}));
        QVERIFY(silentWithin(100, 5000));
        QVERIFY(forwardedBySecondStart(box, {"-last"}));
        QVERIFY(heardWithin(1000, 10000));
        QVERIFY(forwardedBySecondStart(box, {"-next"}));
        QVERIFY(silentWithin(100, 5000));
        QCOMPARE(visibleWindows(player->processId()).size(), 1);
        closePlayer(*player);
    }

    // Nothing set up yet: the sample tune is the one entry, opened, and Ctrl+P plays it.
    void firstStartPlaysTheSampleTune() {
        PlayerSandbox box;
        auto player = box.start({});
        QVERIFY(waitForWindow(player->processId()));
        // The tune is named, not loaded, until it is played.
        QVERIFY(peakHeard(300) < 100);
        QVERIFY(!hasSoundStream(player->processId()));
        const QString window = visibleWindows(player->processId()).value(0);
        pressKeys(window, "ctrl+p");
        QVERIFY(heardWithin(300, 10000));
        closePlayer(*player);
    }

    void playlistComesBackAtTheNextStart() {
        PlayerSandbox box;
        QTemporaryDir media;
        const QString wav = writeWav(media.filePath("a b.wav"), 1000);
        QFile ini(box.programDir() + "/qarn-player.INI");
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Init]\r\nSavePlayList=1\r\n");
        ini.close();

        auto first = box.start({wav});
        QVERIFY(waitForWindow(first->processId()));
        closePlayer(*first);
        const QString last = box.programDir() + "/Last.qpl";
        QCOMPARE(qarn::readQpl(last), QStringList{wav});

        // Without an argument the list is read back, and written again at the next close.
        QFile::remove(last + ".bak");
        QVERIFY(QFile::rename(last, last + ".bak") && QFile::copy(last + ".bak", last));
        auto second = box.start({});
        QVERIFY(waitForWindow(second->processId()));
        QFile::remove(last + ".bak");
        closePlayer(*second);
        QCOMPARE(qarn::readQpl(last), QStringList{wav});
    }

    // Only what the player's own bar changed goes back at exit (the window tests move the bar):
    // a volume set elsewhere while it runs, by the desktop's mixer say, stays.
    void volumeSetElsewhereStaysAtExit() {
        PlayerSandbox box;
        pactl({"set-sink-volume", "@DEFAULT_SINK@", "40000"});
        QCOMPARE(sinkVolume(), 40000);
        auto player = box.start({});
        QVERIFY(waitForWindow(player->processId()));
        // The player asks for the volume just after its window shows.
        QARN_TRY_VERIFY(hasVolumeClient(player->processId()), 10000);
        pactl({"set-sink-volume", "@DEFAULT_SINK@", "12000"});
        closePlayer(*player);
        QCOMPARE(sinkVolume(), 12000);

        // A volume the player never changed is left exactly as it is, even above 100 %.
        pactl({"set-sink-volume", "@DEFAULT_SINK@", "98304"});
        auto again = box.start({});
        QVERIFY(waitForWindow(again->processId()));
        QARN_TRY_VERIFY(hasVolumeClient(again->processId()), 10000);
        closePlayer(*again);
        QCOMPARE(sinkVolume(), 98304);
        pactl({"set-sink-volume", "@DEFAULT_SINK@", "65536"});
    }
};

QTEST_GUILESS_MAIN(TestE2ePlayer)
#include "tst_e2e_player.moc"
