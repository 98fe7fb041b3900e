// Tests of the rule for the system volume at the player's end.
#include "core/volume/VolumeAtExit.h"

#include <QTest>

using namespace qarn;

using Levels = std::optional<ChannelLevels>;

class TestVolumeAtExit : public QObject {
    Q_OBJECT
private slots:
    void onlyWhatThePlayerChangedGoesBack_data() {
        QTest::addColumn<ChannelLevels>("start");
        QTest::addColumn<Levels>("lastSet");
        QTest::addColumn<Levels>("now");
        QTest::addColumn<bool>("putBack");
        // start is the level when the player began; lastSet what the player set last, absent if
        // never; now what is read at the end.
        const ChannelLevels start{20000, 50000};
        const ChannelLevels ours{32768, 32768};
        QTest::newRow("never set, changed elsewhere")
            << start << Levels() << Levels({30000, 30000}) << false;
        // The start goes back only while the player's last setting is still in place and differs
        // from the start.
        QTest::newRow("still ours") << start << Levels(ours) << Levels(ours) << true;
        // A read-back within one unit a channel still counts as the player's.
        QTest::newRow("ours, read back a unit off")
            << start << Levels(ours) << Levels({32769, 32767}) << true;
        QTest::newRow("changed elsewhere after ours")
            << start << Levels(ours) << Levels({30000, 30000}) << false;
        // Every channel must still match; one changed channel keeps the current volume.
        QTest::newRow("one channel changed elsewhere")
            << start << Levels(ours) << Levels({32768, 40000}) << false;
        // With no level readable now, nothing goes back.
        QTest::newRow("sink gone") << start << Levels(ours) << Levels() << false;
        // Having set the start level itself leaves nothing to put back.
        QTest::newRow("ours is the start") << start << Levels(start) << Levels(start) << false;
        // 98304 is above 65536, and such a start still goes back.
        QTest::newRow("above 100 % set back by ours")
            << ChannelLevels{98304, 98304} << Levels({65536, 65536}) << Levels({65536, 65536})
            << true;
        // Three channels now against two at the start never go back.
        QTest::newRow("channels changed since start")
            << start << Levels({32768, 32768, 32768}) << Levels({32768, 32768, 32768}) << false;
    }
    void onlyWhatThePlayerChangedGoesBack() {
        QFETCH(ChannelLevels, start);
        QFETCH(Levels, lastSet);
        QFETCH(Levels, now);
        QFETCH(bool, putBack);
        QCOMPARE(putsStartVolumeBack({start, lastSet, now}), putBack);
    }
};

QTEST_GUILESS_MAIN(TestVolumeAtExit)
#include "tst_volume_at_exit.moc"
