// What a listener hears, timed: the real player plays into a null sink of its own whose monitor
// is recorded. Prints, for lists of 20 one-second entries (WAV, MP3, MIDI), the longest silence at
// an advance and the time lost at the end of an entry; and the time from a request to the first
// sound for a file given as an argument, a forwarded file and Play of the reopened last file; and
// the time from a sound server's return (PulseAudio, pipewire-pulse, the PipeWire stack) to the
// playing file heard again.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "SoundMonitor.h"
#include "SoundServer.h"
#include "TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace qarn::test;

namespace {

constexpr int kEntries = 20;
constexpr int kEntryMs = 1000;
constexpr int kRuns = 5;
const std::vector<int> kNotes{76, 83}; // entries alternate, so each advance shows

void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

qint64 clockMs() {
    QElapsedTimer t;
    t.start();
    return t.msecsSinceReference();
}

std::unique_ptr<QProcess> startPlayer(const PlayerSandbox& sandbox, const QString& sink,
                                      const QStringList& args) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = sandbox.environment();
    env.insert("PULSE_SINK", sink);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(sandbox.executable(), args);
    p->waitForStarted(30000);
    return p;
}

void stopPlayer(QProcess& p) {
    p.terminate();
    if (!p.waitForFinished(15000))
        p.kill();
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The clock time of the first sound recorded after sample `from`, or -1 within the deadline.
qint64 firstSoundAfter(SinkRecorder& rec, size_t from, int deadlineMs) {
    const QDeadlineTimer deadline(deadlineMs);
    constexpr int kWindow = SinkRecorder::kRate / 100; // 10 ms
    while (!deadline.hasExpired()) {
        spin(20);
        const std::vector<qint16>& s = rec.samples();
        for (size_t at = from; at + kWindow <= s.size(); at += kWindow) {
            const std::vector<qint16> w(s.begin() + long(at), s.begin() + long(at + kWindow));
            if (classifyWindows(w, SinkRecorder::kRate, 10, {1000.0}).front() >= 0)
                return rec.firstSampleClockMs() + qint64(at) * 1000 / SinkRecorder::kRate;
        }
    }
    return -1;
}

void listOf(const QString& suffix, QTemporaryDir& dir, int& sinks) {
    QStringList paths;
    for (int i = 0; i < kEntries; ++i) {
        // Two files alternate; a list may name a file more than once.
        const QString path = dir.filePath(QStringLiteral("tone%1.%2").arg(i % 2).arg(suffix));
        if (i < 2 && writeTones(path, {kNotes[size_t(i)]}, kEntryMs).isEmpty()) {
            std::printf("%s: cannot make the files\n", qPrintable(suffix));
            return;
        }
        paths << path;
    }
    const QString list = dir.filePath(suffix + ".qpl");
    writeBytes(list, (paths.join("\r\n") + "\r\n").toUtf8());

    SinkRecorder rec;
    if (!rec.start(QStringLiteral("qarn_bench_%1_%2")
                       .arg(QCoreApplication::applicationPid())
                       .arg(++sinks))) {
        std::printf("%s: %s\n", qPrintable(suffix), qPrintable(rec.errorString()));
        return;
    }
    PlayerSandbox sandbox;
    auto player = startPlayer(sandbox, rec.sinkName(), {list});
    std::vector<double> frequencies;
    for (int n : kNotes)
        frequencies.push_back(noteFrequency(n));
    const QDeadlineTimer deadline(kEntries * kEntryMs + 60000);
    std::vector<ToneRun> runs;
    int entries = 0;
    while (!deadline.hasExpired() && entries <= kEntries) {
        spin(500);
        runs =
            toneRuns(classifyWindows(rec.samples(), SinkRecorder::kRate, 10, frequencies), 10, 30);
        entries = int(
            std::count_if(runs.begin(), runs.end(), [](const ToneRun& r) { return r.tone >= 0; }));
    }
    stopPlayer(*player);
    // Each entry's tone and the silence before it; the first silence is the start-up.
    std::vector<double> lost;
    int longestSilence = 0;
    bool started = false;
    int heard = 0;
    for (const ToneRun& r : runs) {
        if (r.tone < 0) {
            if (started)
                longestSilence = std::max(longestSilence, r.ms);
            continue;
        }
        started = true;
        if (++heard > kEntries)
            break;
        lost.push_back(std::max(0, kEntryMs - r.ms));
    }
    std::printf("%s, %d entries of %d ms: %d heard, longest silence at an advance %d ms, "
                "time lost at an end median %.0f ms, max %.0f ms\n",
                qPrintable(suffix), kEntries, kEntryMs, std::min(heard, kEntries), longestSilence,
                median(lost), lost.empty() ? -1.0 : *std::max_element(lost.begin(), lost.end()));
}

void startToSound(QTemporaryDir& dir, int& sinks) {
    const QString mp3 = writeTones(dir.filePath("start.mp3"), {76}, 3000);
    std::vector<double> argument, forwarded, reopened;
    for (int run = 0; run < kRuns; ++run) {
        SinkRecorder rec;
        if (!rec.start(QStringLiteral("qarn_bench_%1_%2")
                           .arg(QCoreApplication::applicationPid())
                           .arg(++sinks)))
            return;
        {
            // A file as the argument: from exec to the first sound.
            PlayerSandbox sandbox;
            const size_t from = rec.samples().size();
            const qint64 t0 = clockMs();
            auto player = startPlayer(sandbox, rec.sinkName(), {mp3});
            const qint64 heard = firstSoundAfter(rec, from, 30000);
            if (heard > 0)
                argument.push_back(double(heard - t0));
            stopPlayer(*player);
        }
        {
            // The running player, idle, handed a file by a second copy.
            PlayerSandbox sandbox;
            auto player = startPlayer(sandbox, rec.sinkName(), {});
            const QDeadlineTimer up(30000);
            while (visibleWindows(player->processId()).isEmpty() && !up.hasExpired())
                spin(50);
            spin(1000);
            const size_t from = rec.samples().size();
            const qint64 t0 = clockMs();
            auto second = startPlayer(sandbox, rec.sinkName(), {mp3});
            const qint64 heard = firstSoundAfter(rec, from, 30000);
            if (heard > 0)
                forwarded.push_back(double(heard - t0));
            second->waitForFinished(10000);
            stopPlayer(*player);
        }
        {
            // The last file reopened at start, then Play (forwarded, as the media keys do).
            PlayerSandbox sandbox;
            writeBytes(sandbox.programDir() + "/qarn-player.INI",
                       ("[Init]\nLastFile=" + mp3 + "\n").toUtf8());
            auto player = startPlayer(sandbox, rec.sinkName(), {});
            const QDeadlineTimer up(30000);
            while (visibleWindows(player->processId()).isEmpty() && !up.hasExpired())
                spin(50);
            spin(1500);
            const size_t from = rec.samples().size();
            const qint64 t0 = clockMs();
            auto second = startPlayer(sandbox, rec.sinkName(), {"-play"});
            const qint64 heard = firstSoundAfter(rec, from, 30000);
            if (heard > 0)
                reopened.push_back(double(heard - t0));
            second->waitForFinished(10000);
            stopPlayer(*player);
        }
    }
    std::printf("start to sound, median of %d: an MP3 as the argument %.0f ms, a forwarded MP3 "
                "%.0f ms, Play of the reopened last file %.0f ms (each from the exec of the "
                "command)\n",
                kRuns, median(argument), median(forwarded), median(reopened));
}

// The time from the server answering again to the first sound on its sink, in ms; -1 when
// nothing is heard within 20 s.
qint64 soundAfterReturn(SoundServer& server, qint64 back) {
    SinkRecorder rec;
    rec.setEnvironment(server.clientEnvironment());
    if (!rec.record(QString::fromLatin1(SoundServer::kSink)))
        return -1;
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        spin(50);
        const std::vector<int> windows =
            classifyWindows(rec.samples(), SinkRecorder::kRate, 20, {noteFrequency(kNotes[0])});
        for (size_t i = 0; i + 1 < windows.size(); ++i) {
            if (windows[i] >= 0 && windows[i + 1] >= 0)
                return rec.firstSampleClockMs() + qint64(i) * 20 - back;
        }
    }
    return -1;
}

void serverReturns(QTemporaryDir& dir) {
    const QString tone = writeTones(dir.filePath("long.wav"), {kNotes[0]}, 60000);
    struct Case {
        const char* what;
        SoundServer::Kind kind;
        bool wholeStack;
    };
    for (const Case& c : {Case{"a PulseAudio daemon", SoundServer::Kind::PulseAudio, true},
                          Case{"pipewire-pulse", SoundServer::Kind::PipeWire, false},
                          Case{"the PipeWire stack", SoundServer::Kind::PipeWire, true}}) {
        std::vector<double> delays;
        for (int run = 0; run < kRuns; ++run) {
            SoundServer server(c.kind);
            PlayerSandbox sandbox;
            if (!server.start() || !sandbox.isValid())
                break;
            QProcess player;
            player.setProcessEnvironment(server.clientEnvironment(sandbox.environment()));
            player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            player.start(sandbox.executable(), {tone});
            if (soundAfterReturn(server, clockMs()) < 0) // playing, heard
                break;
            if (c.wholeStack)
                server.stop();
            else
                server.stopPulseServer();
            spin(1000);
            if (!(c.wholeStack ? server.start() : server.startPulseServer()))
                break;
            const qint64 delay = soundAfterReturn(server, clockMs());
            stopPlayer(player);
            if (delay >= 0)
                delays.push_back(double(delay));
        }
        std::printf("sound back after %s restarted, median of %zu: %.0f ms from the server "
                    "answering (max %.0f)\n",
                    c.what, delays.size(), median(delays),
                    delays.empty() ? 0.0 : *std::max_element(delays.begin(), delays.end()));
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!haveDisplay() || pactl({"info"}).isEmpty() || !haveFfmpeg()) {
        std::printf("bench_sound: needs the private session's X and sound server, and ffmpeg\n");
        return 0;
    }
    // "lists", "start" or "servers" runs only that part.
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTemporaryDir dir;
    int sinks = 0;
    if (only.isEmpty() || only == "lists") {
        for (const char* suffix : {"wav", "mp3", "mid"})
            listOf(QString::fromLatin1(suffix), dir, sinks);
    }
    if (only.isEmpty() || only == "start")
        startToSound(dir, sinks);
    if (only.isEmpty() || only == "servers")
        serverReturns(dir);
    return 0;
}
