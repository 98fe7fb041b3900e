// The sound server as desktops have it, under the real player: a PulseAudio daemon or PipeWire
// with its Pulse server, going away and coming back while the player plays, absent at start, or
// taking connections without answering. What is heard is recorded from the server's sink.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "SoundMonitor.h"
#include "SoundServer.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

using namespace qarn::test;

namespace {

constexpr int kToneMs = 1500;
constexpr int kWindowMs = 40;
// Sound that did not come back is never heard; sound that does takes a second or two.
constexpr int kHeardAgainMs = 10000;
const std::vector<int>& kNotes = distinctNotes();
// A window or an exit held up by a server that does not answer takes half a minute or more; one
// that is not, a moment even on a busy machine. A bound for failures only.
constexpr int kAnswersMs = 5000;

std::vector<double> frequencies() {
    return noteFrequencies(kNotes);
}

qint64 clockMs() {
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

struct Heard {
    int tone = -1;
    qint64 atMs = 0; // on clockMs()
};

// The first tone played into the server's sink from now on, on a recording started now.
std::optional<Heard> firstToneFrom(SoundServer& server, int timeoutMs) {
    SinkRecorder rec;
    rec.setEnvironment(server.clientEnvironment());
    if (!rec.record(QString::fromLatin1(SoundServer::kSink)))
        return std::nullopt;
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        QTest::qWait(50);
        const std::vector<int> windows =
            classifyWindows(rec.samples(), SinkRecorder::kRate, kWindowMs, frequencies());
        // Two windows of one tone in a row: the start of a tone, not a click.
        for (size_t i = 0; i + 1 < windows.size(); ++i) {
            if (windows[i] >= 0 && windows[i] == windows[i + 1])
                return Heard{windows[i], rec.firstSampleClockMs() + qint64(i) * kWindowMs};
        }
    }
    return std::nullopt;
}

// The player's position as the desktop's media controls read it (MPRIS, on the server's bus);
// -1 when it does not answer.
double positionSeen(const SoundServer& server) {
    QProcess p;
    p.setProcessEnvironment(server.clientEnvironment());
    p.start("playerctl", {"-p", "qarn_player", "position"});
    if (!p.waitForFinished(10000) || p.exitCode() != 0)
        return -1;
    bool ok = false;
    const double seconds = p.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? seconds : -1;
}

class Player {
public:
    Player(const SoundServer& server, const QStringList& args) {
        m_process.setProcessEnvironment(server.clientEnvironment(m_sandbox.environment()));
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(m_sandbox.executable(), args);
    }
    ~Player() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    bool valid() { return m_sandbox.isValid() && m_process.waitForStarted(kPlayerWaitMs); }
    QString waitForWindow() {
        const QDeadlineTimer deadline(kPlayerWaitMs);
        while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
            const QStringList w = visibleWindows(m_process.processId());
            if (!w.isEmpty())
                return w.first();
            QTest::qWait(100);
        }
        return {};
    }
    QStringList windows() {
        return xdotoolSearch({"--onlyvisible", "--pid", QString::number(m_process.processId())});
    }
    void key(const QString& window, const QString& keys) { pressKeys(window, keys); }
    // The keys, again every 1.5 s until done() holds or ms have passed since the first: a key
    // may still be lost to a focus on its way, and one more is harmless to a window that took
    // the first; a frozen window takes none of them in time.
    bool keyUntil(const QString& window, const QString& keys, const std::function<bool()>& done,
                  int ms) {
        QElapsedTimer clock;
        clock.start();
        const auto left = [&] { return int(qMax<qint64>(0, ms - clock.elapsed())); };
        while (windows().contains(window)) {
            key(window, keys);
            if (QTest::qWaitFor(done, qMin(1500, left())))
                return true;
            if (left() == 0)
                return false;
            qInfo("%s again", qPrintable(keys));
        }
        // The window went (the player ending): no more keys.
        return QTest::qWaitFor(done, left());
    }
    QProcess& process() { return m_process; }
    // Ctrl+X, again while the window stays, until the player has ended, within kAnswersMs; if
    // it has not, its threads go to the log.
    bool endsByCtrlX(const QString& window) {
        const bool ended = keyUntil(
            window, "ctrl+x", [&] { return m_process.state() == QProcess::NotRunning; },
            kAnswersMs);
        if (!ended)
            endsWithin(0);
        return ended;
    }
    // Whether the player ended within ms; if not, where each of its threads stands goes to the
    // log (gdb), to tell a lost key from a wait.
    bool endsWithin(int ms) {
        // waitForFinished() is false for a process that has finished already.
        if (m_process.state() == QProcess::NotRunning || m_process.waitForFinished(ms))
            return true;
        qInfo("still running; its windows: %s", qPrintable(windows().join(' ')));
        logThreads(m_process.processId());
        return false;
    }
    // A second start with these arguments, which hands them to this copy; not waited for.
    std::unique_ptr<QProcess> forward(const QStringList& args) {
        auto second = std::make_unique<QProcess>();
        second->setProcessEnvironment(m_process.processEnvironment());
        second->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        second->start(m_process.program(), args);
        return second;
    }

private:
    PlayerSandbox m_sandbox;
    QProcess m_process;
};

} // namespace

Q_DECLARE_METATYPE(SoundServer::Kind)

class TestE2eSoundServer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_tones;

    void addKinds() {
        QTest::addColumn<SoundServer::Kind>("kind");
        for (auto kind : {SoundServer::Kind::PulseAudio, SoundServer::Kind::PipeWire})
            QTest::newRow(qPrintable(SoundServer::name(kind))) << kind;
    }

private slots:
    void initTestCase() {
        if (!haveDisplay())
            QSKIP("needs the test session's X server (scripts/test.sh)");
        for (const char* tool : {"pulseaudio", "pipewire", "pipewire-pulse", "wireplumber", "parec",
                                 "pactl", "ffmpeg"}) {
            if (findTool(QString::fromLatin1(tool)).isEmpty())
                QSKIP("needs PulseAudio, PipeWire and ffmpeg (the test command installs them)");
        }
        QVERIFY(m_dir.isValid());
        m_tones = writeTones(m_dir.filePath("tones.wav"), kNotes, kToneMs);
        QVERIFY(!m_tones.isEmpty());
    }

    // The server goes away while the player plays and comes back: sound is heard again, from
    // where playback stands, with nothing for the user to do.
    void soundComesBackAfterTheServerRestarts_data() {
        QTest::addColumn<SoundServer::Kind>("kind");
        QTest::addColumn<bool>("wholeStack");
        QTest::newRow("PulseAudio daemon") << SoundServer::Kind::PulseAudio << true;
        QTest::newRow("pipewire-pulse") << SoundServer::Kind::PipeWire << false;
        QTest::newRow("PipeWire stack") << SoundServer::Kind::PipeWire << true;
    }
    void soundComesBackAfterTheServerRestarts() {
        QFETCH(SoundServer::Kind, kind);
        QFETCH(bool, wholeStack);
        SoundServer server(kind);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        Player player(server, {m_tones});
        QVERIFY(player.valid());
        const std::optional<Heard> first = firstToneFrom(server, kPlayerWaitMs);
        QVERIFY2(first, "nothing heard before the restart");
        // Where tone 0 began: playback's start, on the test's clock.
        const qint64 playedFrom = first->atMs - first->tone * kToneMs;

        if (wholeStack)
            server.stop();
        else
            server.stopPulseServer();
        QTest::qWait(2000); // the server stays away a while, as in an upgrade
        QVERIFY2(wholeStack ? server.start() : server.startPulseServer(),
                 qPrintable(server.errorString()));
        const qint64 back = clockMs();
        const std::optional<Heard> again = firstToneFrom(server, 20000);
        QVERIFY2(again, "nothing heard after the server came back");
        const qint64 delay = again->atMs - back;
        // A bound for a failure only; bench_sound times it.
        qInfo("heard again %lld ms after the server answered", delay);
        QVERIFY2(delay <= kHeardAgainMs, qPrintable(QString::number(delay)));
        // The position ran on meanwhile: the tone heard is the one playing by then.
        const int expected = int((again->atMs - playedFrom) / kToneMs);
        QVERIFY2(qAbs(again->tone - expected) <= 1,
                 qPrintable(QStringLiteral("tone %1, expected %2").arg(again->tone).arg(expected)));
        // And it still ends at once.
        const QString window = player.waitForWindow();
        QVERIFY(!window.isEmpty());
        QVERIFY2(player.endsByCtrlX(window), "not ended within the bound");
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
    }

    // No server when the player starts: it plays on, and is heard once a server comes.
    void soundComesWhenAServerStartsLater_data() { addKinds(); }
    void soundComesWhenAServerStartsLater() {
        QFETCH(SoundServer::Kind, kind);
        SoundServer server(kind);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        server.stop(); // its socket's place is known; nothing listens there
        Player player(server, {m_tones});
        QVERIFY(player.valid());
        QVERIFY(!player.waitForWindow().isEmpty());
        // Playing with no server: the position runs.
        QARN_TRY_VERIFY(positionSeen(server) >= 1.0, kPlayerWaitMs);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        const qint64 back = clockMs();
        const std::optional<Heard> heard = firstToneFrom(server, 20000);
        QVERIFY2(heard, "nothing heard once the server came");
        qInfo("heard %lld ms after the server answered", heard->atMs - back);
        QVERIFY(heard->atMs - back <= kHeardAgainMs);
    }

    // A server that takes connections and answers nothing (stopped), from the start or from
    // when another file is opened: the window still answers and the player ends at once; sound
    // comes when the server goes on.
    void aStoppedServerHoldsNothingUp_data() {
        QTest::addColumn<SoundServer::Kind>("kind");
        QTest::addColumn<bool>("stoppedAtStart");
        for (auto kind : {SoundServer::Kind::PulseAudio, SoundServer::Kind::PipeWire}) {
            const QString name = SoundServer::name(kind);
            QTest::newRow(qPrintable(name + ", stopped at start")) << kind << true;
            QTest::newRow(qPrintable(name + ", stopped, then a file opened")) << kind << false;
        }
    }
    void aStoppedServerHoldsNothingUp() {
        QFETCH(SoundServer::Kind, kind);
        QFETCH(bool, stoppedAtStart);
        SoundServer server(kind);
        QVERIFY2(server.start(), qPrintable(server.errorString()));
        if (stoppedAtStart)
            server.pause();
        Player player(server, {m_tones});
        QVERIFY(player.valid());
        const QString window = player.waitForWindow();
        QVERIFY(!window.isEmpty());
        std::unique_ptr<QProcess> second;
        if (!stoppedAtStart) {
            QVERIFY2(firstToneFrom(server, kPlayerWaitMs),
                     "nothing heard before the server stopped");
            server.pause();
            // The output is opened anew for the file, on a server that no longer answers.
            second = player.forward({m_tones});
            QVERIFY(second->waitForFinished(kPlayerWaitMs));
        }
        // A frozen window takes a minute; one that answers, a moment even on a busy machine.
        const QStringList before = player.windows();
        QElapsedTimer clock;
        clock.start();
        QString dialog;
        const bool answered = player.keyUntil(
            window, "ctrl+o", // the open dialog
            [&] {
                for (const QString& w : player.windows()) {
                    if (!before.contains(w))
                        dialog = w;
                }
                return !dialog.isEmpty();
            },
            kAnswersMs);
        if (!answered)
            logThreads(player.process().processId()); // a wait, or a key never seen
        QVERIFY2(answered, "no open dialog");
        qInfo("the open dialog came %lld ms after the key", clock.elapsed());
        QVERIFY2(clock.elapsed() <= kAnswersMs, qPrintable(QString::number(clock.elapsed())));
        // Escape again while the dialog stays: a key may reach it before it has the focus.
        QARN_TRY_VERIFY(
            [&] {
                if (!player.windows().contains(dialog))
                    return true;
                player.key(dialog, "Escape");
                return false;
            }(),
            30000);

        server.resume();
        const std::optional<Heard> heard = firstToneFrom(server, 20000);
        QVERIFY2(heard, "nothing heard once the server went on");
        server.pause();
        clock.restart();
        QVERIFY2(player.endsByCtrlX(window), "not ended within the bound");
        qInfo("ended %lld ms after Ctrl+X with the server stopped", clock.elapsed());
        QCOMPARE(player.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(player.process().exitCode(), 0);
        server.resume();
    }
};

QTEST_GUILESS_MAIN(TestE2eSoundServer)
#include "tst_e2e_sound_server.moc"
