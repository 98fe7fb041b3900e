// Tests of the system volume against a real PulseAudio daemon.
#include "PulseServer.h"
#include "TestEnv.h"
#include "platform/SystemVolume.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>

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

QString pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The default sink's channels in raw PulseAudio units, as pactl reports them.
QList<int> rawVolume() {
    static const QRegularExpression level(R"(:\s*(\d+) /)");
    QList<int> channels;
    for (const auto& m : level.globalMatch(pactl({"get-sink-volume", "@DEFAULT_SINK@"})))
        channels << m.captured(1).toInt();
    return channels;
}

// Stops a process until thaw() or the end of the scope.
class Frozen {
public:
    explicit Frozen(qint64 pid) : pid_(pid) { ::kill(pid_t(pid_), SIGSTOP); }
    ~Frozen() { thaw(); }
    void thaw() {
        if (pid_ > 0)
            ::kill(pid_t(pid_), SIGCONT);
        pid_ = 0;
    }

private:
    qint64 pid_;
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

    // A drag: many writes without waiting, the last one is what stays.
    void writesInARowEndWithTheLast() {
        SystemVolume volume;
        quint32 last = 0;
        for (quint32 i = 1; i <= 500; ++i) {
            last = (i * 97) | ((65535 - i * 97) << 16);
            volume.write(last);
        }
        const Answer read(volume);
        QTRY_VERIFY(read.arrived());
        QCOMPARE(read.value(), std::optional<quint32>(last));
        SystemVolume other;
        const Answer onServer(other);
        QTRY_VERIFY(onServer.arrived());
        QCOMPARE(onServer.value(), read.value());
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

    // Requests made while the server is stopped return at once and are served once it goes on.
    void frozenServerDoesNotHoldTheCaller() {
        SystemVolume volume;
        QVERIFY(connected(volume));
        Frozen frozen(server_.processId());
        QElapsedTimer timer;
        timer.start();
        for (quint32 i = 1; i <= 100; ++i)
            volume.write(i * 0x00010001u);
        const Answer read(volume);
        qInfo("100 writes and a read with the server stopped took %lld ms", timer.elapsed());
        QVERIFY(!read.arrived()); // only the server can answer
        frozen.thaw();
        // Answered from the server, not given up: the calls returned well within the timeout.
        QTRY_VERIFY(read.arrived());
        QCOMPARE(read.value(), std::optional<quint32>(100 * 0x00010001u));
    }

    // A server stopped for longer than the timeout costs the queued requests, not a hang.
    void frozenTooLongGivesUp() {
        SystemVolume volume;
        QVERIFY(connected(volume));
        Frozen frozen(server_.processId());
        const Answer read(volume);
        QVERIFY(!volume.restore(0x12341234u, kLongerThanTheTestMayRun));
        QTRY_VERIFY(read.arrived());
        QCOMPARE(read.value(), std::nullopt);
        frozen.thaw();
        SystemVolume later;
        QVERIFY(connected(later));
    }

    void restorePutsBackOnlyAChangedVolume_data() {
        QTest::addColumn<int>("startRaw");  // set with pactl
        QTest::addColumn<qint64>("before"); // written just before restore(); -1: nothing
        QTest::addColumn<quint32>("saved");
        QTest::addColumn<int>("endRaw");
        QTest::newRow("changed comes back") << 20000 << qint64(-1) << 0xFFFFFFFFu << 65536;
        // Writing 100 % back would lower it.
        QTest::newRow("above 100 % reading as saved stays")
            << 98304 << qint64(-1) << 0xFFFFFFFFu << 98304;
        // Compared after the earlier write has landed, not before.
        QTest::newRow("after the writes asked before")
            << 65536 << qint64(0x10001000) << 0xFFFFFFFFu << 65536;
    }
    void restorePutsBackOnlyAChangedVolume() {
        QFETCH(int, startRaw);
        QFETCH(qint64, before);
        QFETCH(quint32, saved);
        QFETCH(int, endRaw);
        pactl({"set-sink-volume", "@DEFAULT_SINK@", QString::number(startRaw)});
        QCOMPARE(rawVolume(), (QList<int>{startRaw, startRaw}));
        SystemVolume volume;
        if (before >= 0)
            volume.write(quint32(before));
        QVERIFY(volume.restore(saved, SystemVolume::kRestoreWaitMs));
        QCOMPARE(rawVolume(), (QList<int>{endRaw, endRaw}));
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
#include "tst_system_volume.moc"
