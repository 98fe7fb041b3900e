// Tests of the system volume against a real PulseAudio daemon, or with
// QARN_TEST_SOUND_SERVER=pipewire against PipeWire's Pulse server.
#include "SoundServer.h"
#include "TestEnv.h"
#include "platform/SystemVolume.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace qarn;

namespace {

// A bound on restore() that the test's own time limit would cut short: a call that waited it
// out would fail the run instead of passing slowly.
constexpr int kLongerThanTheTestMayRun = 600'000;

// The answer to one read request, once it has come.
class Answer {
public:
    explicit Answer(SystemVolume& volume, void (SystemVolume::*request)(SystemVolume::ReadDone) =
                                              &SystemVolume::requestRead) {
        (volume.*request)([slot = slot_](std::optional<quint32> value) { *slot = value; });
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

// A sink's channels in raw PulseAudio units, as pactl reports them.
QList<int> rawVolume(const QString& sink = "@DEFAULT_SINK@") {
    static const QRegularExpression level(R"(:\s*(\d+) /)");
    QList<int> channels;
    for (const auto& m : level.globalMatch(pactl({"get-sink-volume", sink})))
        channels << m.captured(1).toInt();
    return channels;
}

void setRawVolume(const QString& sink, int raw) {
    pactl({"set-sink-volume", sink, QString::number(raw)});
}

// What the process writes to stderr from construction to text().
class StderrCapture {
public:
    StderrCapture() {
        if (!file_.open())
            qFatal("no temporary file for stderr");
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        ::dup2(file_.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { release(); }
    QByteArray text() {
        release();
        file_.seek(0);
        return file_.readAll();
    }

private:
    void release() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    QTemporaryFile file_;
    int saved_ = -1;
};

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
    test::SoundServer server_{qEnvironmentVariable("QARN_TEST_SOUND_SERVER") == "pipewire"
                                  ? test::SoundServer::Kind::PipeWire
                                  : test::SoundServer::Kind::PulseAudio};
    QString secondModule_; // a second null sink's module while one is loaded

    // Reads the start volume, so that the object is connected and knows its start sink.
    static bool started(SystemVolume& volume) {
        Answer first(volume, &SystemVolume::requestStart);
        return QTest::qWaitFor([&] { return first.arrived(); }) && first.value().has_value();
    }

    // A write the way the bar makes it, waited for until it is on the server.
    static bool barMoved(SystemVolume& volume, quint32 level) {
        volume.write(level * 0x10001u);
        const Answer landed(volume);
        return QTest::qWaitFor([&] { return landed.arrived(); }) && landed.value().has_value();
    }

private slots:
    void initTestCase() {
        test::ensurePrivateRuntimeDir();
        QVERIFY2(server_.start(), qPrintable(server_.errorString()));
        qputenv("PULSE_SERVER", server_.address().toUtf8());
    }

    void cleanup() {
        if (!secondModule_.isEmpty())
            pactl({"unload-module", std::exchange(secondModule_, QString())});
        if (server_.isRunning()) {
            pactl({"set-default-sink", "test"});
            setRawVolume("test", 65536);
        }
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
            const Answer first(volume, &SystemVolume::requestStart);
            volume.write(0x80008000u);
            // No start volume was had, so none is owed.
            QVERIFY(volume.restore(kLongerThanTheTestMayRun));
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
        QVERIFY(started(volume));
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
        QVERIFY(started(volume));
        QVERIFY(barMoved(volume, 0));
        Frozen frozen(server_.processId());
        const Answer read(volume);
        QVERIFY(!volume.restore(kLongerThanTheTestMayRun));
        QTRY_VERIFY(read.arrived());
        QCOMPARE(read.value(), std::nullopt);
        frozen.thaw();
        SystemVolume later;
        QVERIFY(started(later));
    }

    // The end of the program with the server stopped: a volume that is owed is given up within
    // the restore's bound, with a line on stderr; one that is not costs no wait at all.
    void frozenServerAtTheEnd_data() {
        QTest::addColumn<bool>("moved");
        QTest::newRow("bar untouched") << false;
        QTest::newRow("bar moved") << true;
    }
    void frozenServerAtTheEnd() {
        QFETCH(bool, moved);
        SystemVolume volume;
        QVERIFY(started(volume));
        if (moved)
            QVERIFY(barMoved(volume, 0));
        Frozen frozen(server_.processId());
        StderrCapture err;
        QElapsedTimer timer;
        timer.start();
        const bool putBack = volume.restore();
        const qint64 took = timer.elapsed();
        const QByteArray said = err.text();
        qInfo("restore with the server stopped took %lld ms", took);
        QCOMPARE(putBack, !moved);
        // A failure bound only: the restore's own wait, and a wake-up on a loaded machine.
        QVERIFY2(took < SystemVolume::kRestoreWaitMs + 500, qPrintable(QString::number(took)));
        QCOMPARE(said.startsWith("qarn-player: "), moved);
        QCOMPARE(said.count('\n'), moved ? 1 : 0);
    }

    // Steps, in order: "start" reads the start volume; "bar N" writes N to both channels as the
    // volume bar does; "mixer SINK RAW" sets a sink elsewhere; "default SINK" switches the
    // default sink; "unload" takes the second sink away. The sinks start at test 20000 and
    // second 40000 with test the default; expected are the sinks' levels after restore().
    void restorePutsBackOnlyWhatThePlayerChanged_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected"); // "SINK RAW"
        QTest::newRow("bar untouched, a change elsewhere stays")
            << QStringList{"start", "mixer test 30000"}
            << QStringList{"test 30000", "second 40000"};
        QTest::newRow("bar moved comes back")
            << QStringList{"start", "bar 65535"} << QStringList{"test 20000", "second 40000"};
        QTest::newRow("bar moved, then a change elsewhere stays")
            << QStringList{"start", "bar 65535", "mixer test 30000"}
            << QStringList{"test 30000", "second 40000"};
        QTest::newRow("above 100 % comes back whole")
            << QStringList{"mixer test 98304", "start", "bar 0"} << QStringList{"test 98304"};
        QTest::newRow("above 100 % untouched stays")
            << QStringList{"mixer test 98304", "start"} << QStringList{"test 98304"};
        QTest::newRow("default switched after the bar moved")
            << QStringList{"start", "bar 65535", "default second"}
            << QStringList{"test 20000", "second 40000"};
        // The bar's level on the second sink is the player's, not a start's: it stays.
        QTest::newRow("default switched, then the bar moved")
            << QStringList{"start", "default second", "bar 0"}
            << QStringList{"test 20000", "second 0"};
        QTest::newRow("start sink gone")
            << QStringList{"default second", "start", "bar 65535", "unload"}
            << QStringList{"test 20000"};
    }
    void restorePutsBackOnlyWhatThePlayerChanged() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        secondModule_ = pactl({"load-module", "module-null-sink", "sink_name=second"}).trimmed();
        QVERIFY(!secondModule_.isEmpty());
        pactl({"set-default-sink", "test"});
        QTRY_COMPARE(pactl({"get-default-sink"}).trimmed(), QString("test"));
        setRawVolume("test", 20000);
        setRawVolume("second", 40000);
        SystemVolume volume;
        for (const QString& step : steps) {
            const QStringList words = step.split(' ');
            if (words[0] == "start") {
                QVERIFY(started(volume));
            } else if (words[0] == "bar") {
                QVERIFY(barMoved(volume, words[1].toUInt()));
            } else if (words[0] == "mixer") {
                setRawVolume(words[1], words[2].toInt());
            } else if (words[0] == "default") {
                // PipeWire's session manager makes the change a moment after pactl returns, and
                // the server names the new default before "@DEFAULT_SINK@" leads there: wait for
                // the name that a write goes through (the two sinks' levels differ here).
                pactl({"set-default-sink", words[1]});
                QTRY_COMPARE(pactl({"get-default-sink"}).trimmed(), words[1]);
                QTRY_COMPARE(rawVolume(), rawVolume(words[1]));
            } else {
                QCOMPARE(words[0], QString("unload"));
                pactl({"unload-module", std::exchange(secondModule_, QString())});
            }
        }
        StderrCapture err;
        QVERIFY(volume.restore(kLongerThanTheTestMayRun));
        QCOMPARE(err.text(), QByteArray());
        for (const QString& sink : expected) {
            const int raw = sink.section(' ', 1).toInt();
            QCOMPARE(rawVolume(sink.section(' ', 0, 0)), (QList<int>{raw, raw}));
        }
    }

    // A kept connection whose server goes away refuses instead of hanging. Runs last.
    void serverGoingAwayRefuses() {
        SystemVolume volume;
        QVERIFY(started(volume));
        QVERIFY(barMoved(volume, 0));
        server_.stop();
        const Answer read(volume);
        volume.write(0xFFFFFFFFu);
        QVERIFY(!volume.restore(kLongerThanTheTestMayRun));
        QTRY_VERIFY(read.arrived());
        QCOMPARE(read.value(), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(SystemVolumeTest)
#include "tst_system_volume.moc"
