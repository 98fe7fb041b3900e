// Tests of where the main window opens.
#include "core/settings/WindowPosition.h"

#include <QTest>

using namespace qarn;

// Lets the data table carry a list of screen rectangles.
Q_DECLARE_METATYPE(QList<QRect>)

class TestWindowPosition : public QObject {
    Q_OBJECT
private slots:
    void storedPositionKeptOnlyWhileGrabbable_data() {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QPoint>("expected");
        const QRect one(0, 0, 1280, 1024);
        const QList<QRect> two{one, QRect(1280, 0, 1920, 1080)};
        // The reset point, 10 right and 10 down from the primary screen's corner.
        const QPoint reset(10, 10);
        QTest::newRow("inside") << QPoint(300, 200) << QList<QRect>{one} << QPoint(300, 200);
        QTest::newRow("far off") << QPoint(-5000, -5000) << QList<QRect>{one} << reset;
        QTest::newRow("monitor gone") << QPoint(2000, 100) << QList<QRect>{one} << reset;
        QTest::newRow("on the second monitor") << QPoint(2000, 100) << two << QPoint(2000, 100);
        // With the width 200, a left of -176 leaves 24 columns on the screen, which is kept; -180
        // leaves 20, which resets.
        QTest::newRow("a button's width left")
            << QPoint(-176, 0) << QList<QRect>{one} << QPoint(-176, 0);
        QTest::newRow("less than a button") << QPoint(-180, 0) << QList<QRect>{one} << reset;
        // A top of -10 is still kept; -11 resets.
        QTest::newRow("title strip half up")
            << QPoint(50, -10) << QList<QRect>{one} << QPoint(50, -10);
        QTest::newRow("title strip above the top") << QPoint(50, -11) << QList<QRect>{one} << reset;
        // At 1015 only 9 of the screen's 1024 rows remain, and the position resets.
        QTest::newRow("below the bottom") << QPoint(50, 1015) << QList<QRect>{one} << reset;
        // With no screens every position resets.
        QTest::newRow("no screens") << QPoint(50, 50) << QList<QRect>{} << reset;
    }
    void storedPositionKeptOnlyWhileGrabbable() {
        QFETCH(QPoint, stored);
        QFETCH(QList<QRect>, screens);
        QFETCH(QPoint, expected);
        // 200 acts as the window's width in the rows above; the last rectangle is the primary
        // screen, which the reset uses.
        QCOMPARE(windowPositionAtStart(stored, 200, screens, QRect(0, 0, 1280, 1024)), expected);
    }

    void resetGoesToThePrimaryScreen() {
        // The reset follows the primary screen even left of the origin: -1920 + 10 = -1910.
        QCOMPARE(windowPositionAtStart({-9000, 0}, 200, {QRect(-1920, 0, 1920, 1080)},
                                       QRect(-1920, 0, 1920, 1080)),
                 QPoint(-1910, 10));
    }
};

QTEST_GUILESS_MAIN(TestWindowPosition)
#include "tst_window_position.moc"
