// The player's state as the desktop's media controls see it: status, loop, metadata, and only
// what changed being told.
#include "core/media/PlayerStatus.h"

#include <QtTest>

using qarn::PlayerSnapshot;

class TestPlayerStatus : public QObject {
    Q_OBJECT
private slots:
    void status_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("expected");
        QTest::newRow("playing") << true << int(MediaMode::Playing) << "Playing";
        QTest::newRow("paused") << false << int(MediaMode::Paused) << "Paused";
        QTest::newRow("stopped") << false << int(MediaMode::Stopped) << "Stopped";
        QTest::newRow("nothing open") << false << int(MediaMode::NotOpen) << "Stopped";
    }
    void status() {
        QFETCH(bool, playing);
        QFETCH(int, mode);
        QFETCH(QString, expected);
        PlayerSnapshot s;
        s.playing = playing;
        s.mode = MediaMode(mode);
        QCOMPARE(qarn::playbackStatus(s), expected);
    }

    void loopStatusBothWays() {
        QCOMPARE(qarn::loopStatus(true), QString("Playlist"));
        QCOMPARE(qarn::loopStatus(false), QString("None"));
        QCOMPARE(qarn::repeatFromLoopStatus("Track"), std::optional<bool>(true));
        QCOMPARE(qarn::repeatFromLoopStatus("None"), std::optional<bool>(false));
        QCOMPARE(qarn::repeatFromLoopStatus("playlist"), std::optional<bool>());
    }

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
        QCOMPARE(m.value("xesam:url").toString(), QString("file:///music/a%20b%231.mp3"));
        QCOMPARE(m.value("mpris:length").toLongLong(), 1500000LL);
    }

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
        b.index = 1;
        b.fileName = "/m/b.wav";
        QVERIFY(qarn::changedPlayerProperties(a, b).contains("Metadata"));
    }
};

QTEST_GUILESS_MAIN(TestPlayerStatus)
#include "tst_player_status.moc"
