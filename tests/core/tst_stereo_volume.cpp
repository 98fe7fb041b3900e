// The system volume's two channels packed in one value.
#include "core/volume/StereoVolume.h"

#include <QtTest>

using namespace qarn;

class TestStereoVolume : public QObject {
    Q_OBJECT
private slots:
    void channelsPackIntoOneValue_data() {
        QTest::addColumn<quint16>("left");
        QTest::addColumn<quint16>("right");
        QTest::addColumn<quint32>("packed");
        QTest::newRow("silent") << quint16(0) << quint16(0) << quint32(0);
        QTest::newRow("both full") << quint16(65535) << quint16(65535) << quint32(0xFFFFFFFF);
        // 32768 is 0x8000, so each 16-bit half of 0x80008000 holds one channel at its midpoint.
        QTest::newRow("both at half") << quint16(32768) << quint16(32768) << quint32(0x80008000);
        QTest::newRow("left only") << quint16(65535) << quint16(0) << quint32(0x0000FFFF);
        QTest::newRow("right only") << quint16(0) << quint16(65535) << quint32(0xFFFF0000);
        // 100 is 0x64 and 101 is 0x65, so 0x00650064 has the right channel in the upper 16 bits
        // and the left in the lower; swapped channels would give 0x00640065 and fail this row.
        QTest::newRow("one step apart") << quint16(100) << quint16(101) << quint32(0x00650064);
    }
    void channelsPackIntoOneValue() {
        QFETCH(quint16, left);
        QFETCH(quint16, right);
        QFETCH(quint32, packed);
        // Packing and both readers are checked on the same row, so every value must survive the
        // round trip in either direction.
        QCOMPARE(packStereo(left, right), packed);
        QCOMPARE(leftLevel(packed), left);
        QCOMPARE(rightLevel(packed), right);
    }
};

QTEST_GUILESS_MAIN(TestStereoVolume)
#include "tst_stereo_volume.moc"
