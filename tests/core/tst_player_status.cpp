// The player's state as the desktop's media controls see it: status, loop, metadata, and only
// what changed being told.
#include "core/media/PlayerStatus.h"

#include <QtTest>

using qarn::PlayerSnapshot;

class TestPlayerStatus : public QObject {
    Q_OBJECT
private slots:
    // Each row describes a 20 s track. A stopped track reads as Paused only when its position lies
    // strictly between 0 and the length, so 5000 gives Paused while 0 and 20000 give Stopped.
    void status_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("mode");
        QTest::addColumn<qint64>("positionMs"); // of 20 s
        QTest::addColumn<QString>("expected");
        QTest::newRow("playing") << true << int(MediaMode::Playing) << 5000LL << "Playing";
        QTest::newRow("paused") << false << int(MediaMode::Paused) << 5000LL << "Paused";
        QTest::newRow("stopped at the start")
            << false << int(MediaMode::Stopped) << 0LL << "Stopped";
        // Play goes on from there.
        QTest::newRow("stopped inside") << false << int(MediaMode::Stopped) << 5000LL << "Paused";
        // Play starts again from the beginning.
        QTest::newRow("stopped at the end")
            << false << int(MediaMode::Stopped) << 20000LL << "Stopped";
        // NotOpen reads as Stopped, the same word as a stopped track at either end.
        QTest::newRow("nothing open") << false << int(MediaMode::NotOpen) << 0LL << "Stopped";
    }
    // Only playing, mode and position come from the row. The fixed 20000 ms length is what makes
    // 20000 the end position in the stopped rows.
    void status() {
        QFETCH(bool, playing);
        QFETCH(int, mode);
        QFETCH(qint64, positionMs);
        QFETCH(QString, expected);
        PlayerSnapshot s;
        s.playing = playing;
        s.mode = MediaMode(mode);
        s.fileName = "/m/a.wav";
        s.lengthMs = 20000;
        s.positionMs = positionMs;
        QCOMPARE(qarn::playbackStatus(s), expected);
    }

    // Repeat replays the current entry; without it the list wraps.
    void loopStatusBothWays_data() {
        // An empty optional marks text that names no loop status, and for those rows readBack is
        // never checked.
        QTest::addColumn<QString>("status");
        QTest::addColumn<std::optional<bool>>("repeat");
        QTest::addColumn<QString>("readBack");
        QTest::newRow("Track") << "Track" << std::optional<bool>(true) << "Track";
        QTest::newRow("Playlist") << "Playlist" << std::optional<bool>(false) << "Playlist";
        // None maps to repeat off, and off reads back as Playlist, so None does not survive a
        // round trip.
        QTest::newRow("None: Repeat off") << "None" << std::optional<bool>(false) << "Playlist";
        // Matching is case-sensitive, so lower-case track is rejected like any unknown word.
        QTest::newRow("case matters") << "track" << std::optional<bool>() << "";
        QTest::newRow("garbage") << "Garbage" << std::optional<bool>() << "";
    }
    void loopStatusBothWays() {
        QFETCH(QString, status);
        QFETCH(std::optional<bool>, repeat);
        QFETCH(QString, readBack);
        QCOMPARE(qarn::repeatFromLoopStatus(status), repeat);
        // loopStatus is only tried where the text was accepted, since otherwise there is no bool
        // to feed it.
        if (repeat)
            QCOMPARE(qarn::loopStatus(*repeat), readBack);
    }

    // A default snapshot yields only the no-track id. Once a file is set, the id ends in the entry
    // index, the title is the last path part and the url is percent-encoded.
    void metadataOfATrackAndOfNone() {
        PlayerSnapshot s;
        QCOMPARE(qarn::trackMetadata(s),
                 (QVariantMap{{"mpris:trackid", QString(qarn::kNoTrackPath)}}));
        s.fileName = "/music/a b#1.mp3";
        s.index = 2;
        s.lengthMs = 1500;
        const QVariantMap m = qarn::trackMetadata(s);
        QCOMPARE(m.value("mpris:trackid").toString(), QString("/org/example/qarn/track/2"));
        QCOMPARE(m.value("xesam:title").toString(), QString("a b#1.mp3"));
        // The space becomes %20 and the '#' becomes %23 in the file url.
        QCOMPARE(m.value("xesam:url").toString(), QString("file:///music/a%20b%231.mp3"));
        // MPRIS lengths are in microseconds: 1500 ms times 1000 gives 1500000.
        QCOMPARE(m.value("mpris:length").toLongLong(), 1500000LL);
        QVERIFY(!m.contains("xesam:artist"));
        QVERIFY(!m.contains("xesam:album"));
    }

    // Each report is decoded into the snapshot's tags. The first row builds its report with
    // encodeTrackTags, so an equals sign and a newline inside a value must survive the round trip.
    void metadataFromTags_data() {
        QTest::addColumn<QByteArray>("report"); // what the probe printed
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("artist");
        QTest::addColumn<QString>("album");
        QTest::newRow("all three")
            << qarn::encodeTrackTags({QString::fromUtf8("Песня"), "The Band", "Live = 1\nCD"})
            << QString::fromUtf8("Песня") << QStringList{"The Band"} << "Live = 1\nCD";
        QTest::newRow("artist only: the title is the file name")
            << QByteArray("artist=Solo\n") << "a b#1.mp3" << QStringList{"Solo"} << "";
        // An empty report gives no tags: the title falls back to the file name, and artist and
        // album are absent.
        QTest::newRow("none") << QByteArray() << "a b#1.mp3" << QStringList{} << "";
        // Unknown keys, a line with an empty key and a line without an equals sign are skipped.
        // Values are percent-decoded, so T%20t becomes T t.
        QTest::newRow("unknown keys and junk passed over")
            << QByteArray("genre=x\n=y\nnoequals\ntitle=T%20t\n") << "T t" << QStringList{} << "";
    }
    void metadataFromTags() {
        QFETCH(QByteArray, report);
        QFETCH(QString, title);
        QFETCH(QStringList, artist);
        QFETCH(QString, album);
        PlayerSnapshot s;
        s.fileName = "/music/a b#1.mp3";
        s.index = 0;
        s.tags = qarn::decodeTrackTags(report);
        const QVariantMap m = qarn::trackMetadata(s);
        QCOMPARE(m.value("xesam:title").toString(), title);
        QCOMPARE(m.value("xesam:artist").toStringList(), artist);
        // Presence is checked separately from the value, because value() on a missing key also
        // converts to an empty list or string.
        QCOMPARE(m.contains("xesam:artist"), !artist.isEmpty());
        QCOMPARE(m.value("xesam:album").toString(), album);
        QCOMPARE(m.contains("xesam:album"), !album.isEmpty());
    }

    // Equal snapshots report nothing. After playing and shuffle flip, exactly those two keys come
    // back, in the map's sorted key order.
    void onlyChangesAreTold() {
        PlayerSnapshot a;
        a.fileName = "/m/a.wav";
        a.index = 0;
        a.count = 2;
        a.lengthMs = 1000;
        PlayerSnapshot b = a;
        QVERIFY(qarn::changedPlayerProperties(a, b).isEmpty());
        b.playing = true;
        b.shuffle = true;
        const QVariantMap changed = qarn::changedPlayerProperties(a, b);
        QCOMPARE(changed.keys(), (QStringList{"PlaybackStatus", "Shuffle"}));
        QCOMPARE(changed.value("PlaybackStatus").toString(), QString("Playing"));
        // Moving to another entry adds Metadata on top of the changes already made to b.
        b.index = 1;
        b.fileName = "/m/b.wav";
        QVERIFY(qarn::changedPlayerProperties(a, b).contains("Metadata"));
    }
};

QTEST_GUILESS_MAIN(TestPlayerStatus)
#include "tst_player_status.moc"
