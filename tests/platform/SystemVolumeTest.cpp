// Tests of the system volume against a real PulseAudio daemon.
#include "platform/SystemVolume.h"
#include "PulseServer.h"
#include "TestEnv.h"

#include <QElapsedTimer>
#include <QTest>

using namespace qarn;

namespace {

// A bound on restore() that the test's own time limit would cut short: a call that waited it
// out would fail the run instead of passing slowly.
constexpr int kLongerThanTheTestMayRun = 600'000;

// The answer to one read request, once it has come.
class Answer {
public:
    explicit Answer(SystemVolume& volume) {
        volume.requestRead([slot = slot_](std::optional<quint32> value) { *slot = value; });
    }
    bool arrived() const { return slot_->has_value(); }
    std::optional<quint32> value() const { return slot_->value_or(std::nullopt); }

private:
    std::shared_ptr<std::optional<std::optional<quint32>>> slot_ =
        std::make_shared<std::optional<std::optional<quint32>>>();
};

} // namespace

class SystemVolumeTest : public QObject {
    Q_OBJECT
    test::PulseServer server_;

    // Reads once, so that the object is connected.
    static bool connected(SystemVolume& volume) {
        Answer first(volume);
        return QTest::qWaitFor([&] { return first.arrived(); }) && first.value().has_value();
    }

private slots:
    void initTestCase() {
        test::ensurePrivateRuntimeDir();
        QVERIFY2(server_.start(), qPrintable(server_.errorString()));
        qputenv("PULSE_SERVER", server_.address().toUtf8());
    }

    void setThenReadBack_data() {
        QTest::addColumn<quint32>("left");
        QTest::addColumn<quint32>("right");
        QTest::newRow("silent") << 0u << 0u;
        QTest::newRow("full") << 65535u << 65535u;
        QTest::newRow("half and quarter") << 32768u << 16384u;
        QTest::newRow("extremes") << 1u << 65534u;
        QTest::newRow("uneven") << 12345u << 54321u;
    }
    void setThenReadBack() {
        QFETCH(quint32, left);
        QFETCH(quint32, right);
        SystemVolume volume;
        volume.write(left | (right << 16));
        const Answer read(volume);
        QTRY_VERIFY(read.arrived());
        QVERIFY(read.value().has_value());
        QVERIFY2(qAbs(qint64(*read.value() & 0xFFFF) - qint64(left)) <= 1,
                 qPrintable(QString::number(*read.value() & 0xFFFF)));
        QVERIFY2(qAbs(qint64(*read.value() >> 16) - qint64(right)) <= 1,
                 qPrintable(QString::number(*read.value() >> 16)));
        // A second connection sees the same: the value is on the server, not in the object.
        SystemVolume other;
        const Answer again(other);
        QTRY_VERIFY(again.arrived());
        QCOMPARE(again.value(), read.value());
    }

    void noServerRefusesQuietly() {
        const QByteArray saved = qgetenv("PULSE_SERVER");
        qputenv("PULSE_SERVER", "unix:/nonexistent/qarn/pulse/native");
        {
            SystemVolume volume;
            QElapsedTimer timer;
            timer.start();
            const Answer first(volume);
            volume.write(0x80008000u);
            QVERIFY(!volume.restore(0x80008000u, kLongerThanTheTestMayRun));
            QTRY_VERIFY(first.arrived());
            QCOMPARE(first.value(), std::nullopt);
            // Within the retry delay the refusal comes without another attempt.
            const Answer second(volume);
            QTRY_VERIFY(second.arrived());
            QCOMPARE(second.value(), std::nullopt);
            qInfo("refusing without a server took %lld ms", timer.elapsed());
        }
        qputenv("PULSE_SERVER", saved);
        SystemVolume real; // the real server is still there, untouched
        const Answer read(real);
        QTRY_VERIFY(read.arrived());
        QVERIFY(read.value().has_value());
    }

    // A kept connection whose server goes away refuses instead of hanging. Runs last.
    void serverGoingAwayRefuses() {
        SystemVolume volume;
        QVERIFY(connected(volume));
        server_.stop();
        const Answer read(volume);
        volume.write(0xFFFFFFFFu);
        QVERIFY(!volume.restore(0xFFFFFFFFu, kLongerThanTheTestMayRun));
        QTRY_VERIFY(read.arrived());
        QCOMPARE(read.value(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SystemVolumeTest)
#include "SystemVolumeTest.moc"
