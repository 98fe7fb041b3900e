// What a screen reader says for the bars.
#include "core/language/Spoken.h"

#include <QtTest>

class TestSpoken : public QObject {
    Q_OBJECT
private slots:
    // Seconds are truncated, so 65999 ms shows 1:05. An hour or more adds an h:mm:ss form. A zero
    // length leaves out the "of" part, and elapsed time is clamped into 0 to the length.
    void position_data() {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("said");
        QTest::newRow("start") << 0LL << 200000LL << true << "0:00 of 3:20";
        QTest::newRow("seconds padded") << 65999LL << 200000LL << true << "1:05 of 3:20";
        // The false flag switches only the joining word. The times are formatted the same way.
        QTest::newRow("russian") << 65000LL << 200000LL << false << "1:05 из 3:20";
        QTest::newRow("hours") << 3723000LL << 7200000LL << true << "1:02:03 of 2:00:00";
        QTest::newRow("length unknown") << 5000LL << 0LL << true << "0:05";
        QTest::newRow("past the end") << 250000LL << 200000LL << true << "3:20 of 3:20";
        QTest::newRow("before the start") << -300LL << 200000LL << true << "0:00 of 3:20";
    }
    void position() {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, length);
        QFETCH(bool, english);
        QFETCH(QString, said);
        QCOMPARE(qarn::spokenPosition(elapsed, length, english), said);
    }

    // Percentages are rounded to the nearest whole number: 15 of 255 is about 5.9, giving 6. A
    // value above the maximum counts as 100, and an empty range counts as 0.
    void percent_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("said");
        QTest::newRow("volume silent") << 0 << 0 << 65535 << "0 %";
        QTest::newRow("volume rounded") << 24248 << 0 << 65535 << "37 %";
        QTest::newRow("volume full") << 65535 << 0 << 65535 << "100 %";
        QTest::newRow("opacity at its least") << 15 << 0 << 255 << "6 %";
        QTest::newRow("opacity whole") << 255 << 0 << 255 << "100 %";
        QTest::newRow("out of range") << 300 << 15 << 255 << "100 %";
        QTest::newRow("empty range") << 5 << 5 << 5 << "0 %";
        // The span from INT_MIN to INT_MAX does not fit in an int, yet it must still give 100 %.
        QTest::newRow("widest range") << INT_MAX << INT_MIN << INT_MAX << "100 %";
    }
    void percent() {
        QFETCH(int, value);
        QFETCH(int, minimum);
        QFETCH(int, maximum);
        QFETCH(QString, said);
        QCOMPARE(qarn::spokenPercent(value, minimum, maximum), said);
    }
};

// Runs without any application object.
QTEST_APPLESS_MAIN(TestSpoken)
#include "tst_spoken.moc"
