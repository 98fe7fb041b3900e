// Tests of the playlist and CD navigation arithmetic and the time left.
#include "core/playlist/Navigation.h"

#include <QTest>

using namespace qarn;

// Checks the index arithmetic for stepping, the choice made when a media file ends, and whether a
// choice taken early still stands.
class TestNavigation : public QObject {
    Q_OBJECT
private slots:
    // Minutes are whole and rounded down: 210000 ms is 3.5 minutes, shown as 3. 16777216 ms is
    // 279.6 minutes, so the count must not wrap in a narrow width; negative time left gives 0.
    void minutesLeftAreWholeAndDoNotWrap_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<qint64>("minutes");
        QTest::newRow("3 min 30 s") << qint64(210000) << qint64(3);
        QTest::newRow("just under a minute") << qint64(59999) << qint64(0);
        QTest::newRow("ten minutes") << qint64(600000) << qint64(10);
        QTest::newRow("past 256 units of 65536 ms") << qint64(16777216) << qint64(279);
        QTest::newRow("nothing left") << qint64(0) << qint64(0);
        QTest::newRow("past the end") << qint64(-5) << qint64(0);
    }
    void minutesLeftAreWholeAndDoNotWrap() {
        QFETCH(qint64, ms);
        QFETCH(qint64, minutes);
        QCOMPARE(minutesLeft(ms), minutes);
    }

    // Playlist indexes run from 0 and wrap at count, with -1 meaning no current entry; CD tracks
    // run from 1 to the track count. Every randomIndex result here and in the random end-of-media
    // rows equals r modulo count, and a count of 0 gives 0 instead of dividing by zero.
    void stepsWrapAround() {
        QCOMPARE(nextIndex(0, 3), 1);
        QCOMPARE(nextIndex(2, 3), 0);
        QCOMPARE(nextIndex(-1, 3), 0); // no current entry: the first
        QCOMPARE(previousIndex(1, 3), 0);
        QCOMPARE(previousIndex(0, 3), 2);
        QCOMPARE(previousIndex(-1, 3), 2);
        QCOMPARE(nextCdTrack(12, 12), 1);
        QCOMPARE(nextCdTrack(0, 12), 1); // before the first start
        QCOMPARE(previousCdTrack(1, 12), 12);
        QCOMPARE(previousCdTrack(5, 12), 4);
        QCOMPARE(randomIndex(7, 3), 1);
        QCOMPARE(randomIndex(7, 0), 0);
    }

    // Repeat plays the media again whatever random says, and so does a playlist of one entry or
    // none. Otherwise the next index wraps, and random may land on the current entry again.
    void endOfMedia_data() {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("random");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("r");
        QTest::addColumn<int>("next"); // -1: the media plays again
        QTest::newRow("repeat") << true << false << 1 << 3 << 0 << -1;
        QTest::newRow("repeat wins over random") << true << true << 1 << 3 << 5 << -1;
        QTest::newRow("one entry") << false << false << 0 << 1 << 0 << -1;
        QTest::newRow("empty") << false << true << -1 << 0 << 0 << -1;
        QTest::newRow("next") << false << false << 0 << 3 << 9 << 1;
        QTest::newRow("after the last, the first") << false << false << 2 << 3 << 9 << 0;
        QTest::newRow("random") << false << true << 0 << 3 << 8 << 2;
        QTest::newRow("random may repeat") << false << true << 1 << 2 << 3 << 1;
    }
    // For PlayAgain the index is not compared, so -1 stands for that action in the data.
    void endOfMedia() {
        QFETCH(bool, repeat);
        QFETCH(bool, random);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(int, r);
        QFETCH(int, next);
        const EndOfMedia e = atEndOfMedia(repeat, random, current, count, r);
        QCOMPARE(e.action == EndOfMedia::PlayAgain ? -1 : e.index, next);
    }

    // A choice made ahead of the end stands only while what it was made from does.
    void choiceAheadHoldsWhileItsInputsDo_data() {
        // Every change is tried against both kinds of choice. Changing repeat, random, the current
        // index, the count or the playing file voids either choice; a different file at the chosen
        // index voids only a next-entry choice.
        QTest::addColumn<bool>("playAgain");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("holds");
        for (bool again : {false, true}) {
            const char* kind = again ? "play again: " : "next entry: ";
            QTest::addRow("%snothing changed", kind) << again << "" << true;
            QTest::addRow("%srepeat ticked", kind) << again << "repeat" << false;
            QTest::addRow("%srandom ticked", kind) << again << "random" << false;
            QTest::addRow("%scurrent entry moved", kind) << again << "current" << false;
            QTest::addRow("%san entry added", kind) << again << "count" << false;
            QTest::addRow("%sanother file opened", kind) << again << "playing" << false;
            // Only the chosen entry's file matters, and only when an entry was chosen.
            QTest::addRow("%sthe chosen entry replaced", kind) << again << "path" << again;
        }
    }
    void choiceAheadHoldsWhileItsInputsDo() {
        QFETCH(bool, playAgain);
        QFETCH(QString, change);
        QFETCH(bool, holds);
        // The choice was made with repeat and random off, entry 1 of 3 current and /m/b.mp3
        // playing. A next-entry choice picked index 2, which holds /m/c.mp3, and atIndex is what
        // that index holds now.
        const ChoiceInputs made{false, false, 1, 3, "/m/b.mp3"};
        const ChosenAhead c{playAgain ? EndOfMedia{} : EndOfMedia{EndOfMedia::PlayEntry, 2}, made,
                            playAgain ? "/m/b.mp3" : "/m/c.mp3"};
        ChoiceInputs now = made;
        QString atIndex = "/m/c.mp3";
        if (change == "repeat")
            now.repeat = true;
        else if (change == "random")
            now.random = true;
        else if (change == "current")
            now.current = 0;
        else if (change == "count")
            now.count = 4;
        else if (change == "playing")
            now.playing = "/m/x.mp3";
        else if (change == "path")
            atIndex = "/m/other.mp3";
        QCOMPARE(choiceStillHolds(c, now, atIndex), holds);
    }

    void droppingMovesTheCurrentEntry() {
        QCOMPARE(currentAfterDropping(0), 1);
        QCOMPARE(currentAfterDropping(3), 0);
    }
};

QTEST_GUILESS_MAIN(TestNavigation)
#include "tst_navigation.moc"
