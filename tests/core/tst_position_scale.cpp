// The position bar's range and tick spacing for a media length.
#include "core/media/PositionScale.h"

#include <QtTest>

#include <limits>

using namespace qarn;

class TestPositionScale : public QObject {
    Q_OBJECT
private slots:
    // In every row the interval is the maximum divided by width / 4, both in integer division,
    // raised to at least 1. When width / 4 is zero, the interval is the whole maximum. E.g. 180000
    // over 129 / 4 = 32 gives 5625.
    void ticksStayApartOverTheBar_data() {
        QTest::addColumn<qint64>("length");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("interval");
        QTest::newRow("nothing open") << qint64(0) << 129 << 0 << 1;
        QTest::newRow("a short length ticks every unit") << qint64(20) << 129 << 20 << 1;
        QTest::newRow("three minutes on the stored bar") << qint64(180000) << 129 << 180000 << 5625;
        QTest::newRow("a wider bar ticks closer") << qint64(180000) << 400 << 180000 << 1800;
        QTest::newRow("a bar narrower than one spacing") << qint64(1000) << 3 << 1000 << 1000;
        QTest::newRow("no width yet") << qint64(1000) << 0 << 1000 << 1000;
        // Lengths are clamped into 0 to INT_MAX, so -5 acts like nothing open and INT_MAX + 10
        // acts like INT_MAX.
        QTest::newRow("a negative length is none") << qint64(-5) << 129 << 0 << 1;
        QTest::newRow("past the bar's range")
            << qint64(std::numeric_limits<int>::max()) + 10 << 129
            << std::numeric_limits<int>::max() << std::numeric_limits<int>::max() / 32;
    }
    void ticksStayApartOverTheBar() {
        QFETCH(qint64, length);
        QFETCH(int, width);
        QFETCH(int, maximum);
        QFETCH(int, interval);
        // The two fields are compared together as one PositionScale value.
        QCOMPARE(positionScale(length, width), (PositionScale{maximum, interval}));
    }
};

QTEST_GUILESS_MAIN(TestPositionScale)
#include "tst_position_scale.moc"
