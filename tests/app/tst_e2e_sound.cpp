// What reaches the ears: the real player plays playlists into a null sink of its own, whose
// monitor is recorded and told apart by tone. Every entry is made of tones, so a lost end, a
// doubled start or a silence between entries shows in the recording. On the test session's
// PulseAudio, or with QARN_TEST_SOUND_SERVER=pipewire on a PipeWire stack of the test's own.
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "SoundMonitor.h"
#include "SoundServer.h"
#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace qarn::test;

namespace {

constexpr int kToneMs = 400;
constexpr int kTonesPerEntry = 3;
constexpr int kWindowMs = 40;
const std::vector<int>& kNotes = distinctNotes();

std::vector<double> frequencies() {
    return noteFrequencies(kNotes);
}

// The tones heard, in order, from the first sound on: short blurs at a change merged away.
std::vector<ToneRun> heardTones(SinkRecorder& rec) {
    std::vector<ToneRun> tones;
    for (const ToneRun& r :
         toneRuns(classifyWindows(rec.samples(), SinkRecorder::kRate, kWindowMs, frequencies()),
                  kWindowMs, 2 * kWindowMs)) {
        if (r.tone >= 0)
            tones.push_back(r);
    }
    return tones;
}

QString describe(const std::vector<ToneRun>& runs) {
    QStringList parts;
    for (const ToneRun& r : runs)
        parts << QStringLiteral("%1:%2ms").arg(r.tone).arg(r.ms);
    return parts.join(' ');
}

// The server everything plays on: the session's, or the test's own PipeWire.
std::unique_ptr<SoundServer> s_server;

QProcessEnvironment serverEnvironment(QProcessEnvironment base) {
    return s_server ? s_server->clientEnvironment(base) : base;
}

class Player {
public:
    explicit Player(const QString& sink) : m_sink(sink) {}
    ~Player() { stop(); }
    PlayerSandbox& sandbox() { return m_sandbox; }
    void writeSettings(bool repeat, bool random) {
        writeBytes(m_sandbox.programDir() + "/qarn-player.INI",
                   QByteArray("[Init]\nRepeat=") + (repeat ? "1" : "0") +
                       "\nRandom=" + (random ? "1" : "0") + "\n");
    }
    bool start(const QStringList& args) { return run(args, m_main); }
    // A second copy hands its command line to the running one and ends.
    bool forward(const QStringList& args) {
        std::unique_ptr<QProcess> copy;
        return run(args, copy) && copy->waitForFinished(30000) && copy->exitCode() == 0;
    }
    void stop() {
        if (m_main && m_main->state() != QProcess::NotRunning) {
            m_main->terminate();
            if (!m_main->waitForFinished(15000))
                m_main->kill();
        }
    }

private:
    bool run(const QStringList& args, std::unique_ptr<QProcess>& p) {
        p = std::make_unique<QProcess>();
        QProcessEnvironment env = serverEnvironment(m_sandbox.environment());
        env.insert("PULSE_SINK", m_sink);
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(m_sandbox.executable(), args);
        return p->waitForStarted(30000);
    }

    QString m_sink;
    PlayerSandbox m_sandbox;
    std::unique_ptr<QProcess> m_main;
};

} // namespace

class TestE2eSound : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<SinkRecorder> m_rec;
    int m_sinks = 0;

    // Entry k of a list plays notes 3k, 3k+1 and 3k+2, in the format its suffix names.
    QString entry(int k, const QString& suffix, int toneMs = kToneMs) {
        const QString path =
            m_dir.filePath(QStringLiteral("e%1-%2.%3").arg(k).arg(toneMs).arg(suffix));
        if (QFile::exists(path))
            return path;
        const std::vector<int> notes(kNotes.begin() + k * kTonesPerEntry,
                                     kNotes.begin() + (k + 1) * kTonesPerEntry);
        return writeTones(path, notes, toneMs);
    }

    // Records until at least `tones` tones have ended (the next one has begun), or a minute.
    std::vector<ToneRun> listenFor(int tones) {
        const QDeadlineTimer deadline(60000);
        std::vector<ToneRun> heard;
        while (!deadline.hasExpired()) {
            QTest::qWait(200);
            heard = heardTones(*m_rec);
            if (int(heard.size()) > tones)
                break;
        }
        return heard;
    }

    // The longest silence between the first sound and the end of tone `last`.
    int silenceUpTo(const ToneRun& last) {
        const std::vector<qint16>& all = m_rec->samples();
        const size_t end = size_t(last.startMs + last.ms) * SinkRecorder::kRate / 1000;
        const std::vector<qint16> span(all.begin(), all.begin() + qMin(end, all.size()));
        return longestInnerSilenceMs(span, SinkRecorder::kRate, 10);
    }

private slots:
    void initTestCase() {
        if (!haveDisplay() || pactl({"info"}).isEmpty())
            QSKIP("needs the test session's X server and sound server (scripts/test.sh)");
        if (!haveFfmpeg() || findTool("parec").isEmpty())
            QSKIP("needs ffmpeg and parec (the test command installs them)");
        QVERIFY(m_dir.isValid());
        if (qEnvironmentVariable("QARN_TEST_SOUND_SERVER") == QLatin1String("pipewire")) {
            s_server = std::make_unique<SoundServer>(SoundServer::Kind::PipeWire);
            QVERIFY2(s_server->start(), qPrintable(s_server->errorString()));
        }
    }
    void cleanupTestCase() { s_server.reset(); }
    void init() {
        m_rec = std::make_unique<SinkRecorder>();
        m_rec->setEnvironment(serverEnvironment(QProcessEnvironment::systemEnvironment()));
        QVERIFY2(m_rec->start(QStringLiteral("qarn_heard_%1_%2")
                                  .arg(QCoreApplication::applicationPid())
                                  .arg(++m_sinks)),
                 qPrintable(m_rec->errorString()));
    }
    void cleanup() { m_rec.reset(); }

    // Every tone of every entry heard whole and in order, with no silence between entries.
    void listIsHeardWhole_data() {
        QTest::addColumn<QStringList>("formats"); // one entry each
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("random");
        QTest::addColumn<QList<int>>("order"); // the entries heard; empty: any, each whole
        QTest::addColumn<int>("entriesHeard");
        const QList<int> wrap{0, 1, 2, 0};
        QTest::newRow("wav") << QStringList{"wav", "wav", "wav"} << false << false << wrap << 4;
        QTest::newRow("mp3") << QStringList{"mp3", "mp3", "mp3"} << false << false << wrap << 4;
        QTest::newRow("midi") << QStringList{"mid", "mid"} << false << false << QList<int>{0, 1, 0}
                              << 3;
        QTest::newRow("wav, mp3, midi")
            << QStringList{"wav", "mp3", "mid"} << false << false << wrap << 4;
        QTest::newRow("a video's sound between two wavs")
            << QStringList{"wav", "avi", "wav"} << false << false << QList<int>{0, 1, 2} << 3;
        QTest::newRow("repeat on a list")
            << QStringList{"wav", "wav"} << true << false << QList<int>{0, 0, 0} << 3;
        QTest::newRow("random on a list of three")
            << QStringList{"wav", "mp3", "wav"} << false << true << QList<int>{} << 4;
        QTest::newRow("one entry")
            << QStringList{"mp3"} << false << false << QList<int>{0, 0, 0} << 3;
    }
    void listIsHeardWhole() {
        QFETCH(QStringList, formats);
        QFETCH(bool, repeat);
        QFETCH(bool, random);
        QFETCH(QList<int>, order);
        QFETCH(int, entriesHeard);
        QStringList paths;
        for (int k = 0; k < formats.size(); ++k) {
            paths << entry(k, formats[k]);
            QVERIFY2(!paths.last().isEmpty(), qPrintable(formats[k]));
        }
        const QString list = m_dir.filePath(QStringLiteral("list%1.qpl").arg(m_sinks));
        writeBytes(list, (paths.join("\r\n") + "\r\n").toUtf8());

        Player player(m_rec->sinkName());
        QVERIFY(player.sandbox().isValid());
        player.writeSettings(repeat, random);
        QVERIFY(player.start({list}));
        const int tones = entriesHeard * kTonesPerEntry;
        const std::vector<ToneRun> heard = listenFor(tones);
        player.stop();
        const QString got = describe(heard);
        QVERIFY2(int(heard.size()) > tones, qPrintable("too few tones heard: " + got));

        for (int i = 0; i < tones; ++i) {
            const int tone = heard[size_t(i)].tone;
            // In order: the tones of one entry, first to last; then the next entry's.
            const int entryNo = order.isEmpty()
                                    ? heard[size_t(i - i % kTonesPerEntry)].tone / kTonesPerEntry
                                    : order[i / kTonesPerEntry];
            QVERIFY2(tone == entryNo * kTonesPerEntry + i % kTonesPerEntry,
                     qPrintable(QStringLiteral("tone %1 out of order: %2").arg(i).arg(got)));
            // Whole: from its first to its last 50 ms (a window's blur either way).
            QVERIFY2(qAbs(heard[size_t(i)].ms - kToneMs) <= 50 + kWindowMs,
                     qPrintable(QStringLiteral("tone %1 cut or doubled: %2").arg(i).arg(got)));
        }
        const int silence = silenceUpTo(heard[size_t(tones - 1)]);
        qInfo("%s; longest silence %d ms", qPrintable(got), silence);
        QVERIFY2(silence <= 100, qPrintable(QStringLiteral("%1 ms of silence").arg(silence)));
    }

    // A pause keeps what is not heard yet: the tone paused in goes on where it stopped.
    void pauseAndResumeLoseNothing() {
        constexpr int kLongToneMs = 1000;
        const QString path = entry(0, "wav", kLongToneMs);
        QVERIFY(!path.isEmpty());
        Player player(m_rec->sinkName());
        QVERIFY(player.sandbox().isValid());
        QVERIFY(player.start({path}));

        // Into the second tone, then a pause; the silence recorded shows the pause took.
        const QDeadlineTimer deadline(60000);
        std::vector<ToneRun> heard;
        while (!deadline.hasExpired()) {
            QTest::qWait(50);
            heard = heardTones(*m_rec);
            if (heard.size() >= 2 && heard[1].ms >= 300)
                break;
        }
        QVERIFY(player.forward({"-play"}));
        const qint64 pausedAt = m_rec->recordedMs();
        QARN_TRY_VERIFY(m_rec->recordedMs() > pausedAt + 1500, 30000);
        QVERIFY(player.forward({"-play"}));
        heard = listenFor(4);
        player.stop();

        const std::vector<ToneRun> runs = toneRuns(
            classifyWindows(m_rec->samples(), SinkRecorder::kRate, kWindowMs, frequencies()),
            kWindowMs, 2 * kWindowMs);
        // silence, tone 0, tone 1, silence (the pause), tone 1 again, tone 2
        std::vector<ToneRun> sound(runs.begin() + (runs.front().tone < 0 ? 1 : 0), runs.end());
        const QString got = describe(sound);
        QVERIFY2(sound.size() >= 5, qPrintable(got));
        QCOMPARE(sound[0].tone, 0);
        QCOMPARE(sound[1].tone, 1);
        QCOMPARE(sound[2].tone, -1);
        QCOMPARE(sound[3].tone, 1);
        QCOMPARE(sound[4].tone, 2);
        QVERIFY2(sound[2].ms >= 1000, qPrintable(got));
        // Nothing lost or played twice across the pause.
        QVERIFY2(qAbs(sound[1].ms + sound[3].ms - kLongToneMs) <= 50 + 2 * kWindowMs,
                 qPrintable(got));
        QVERIFY2(sound.size() >= 6 && qAbs(sound[4].ms - kLongToneMs) <= 50 + kWindowMs,
                 qPrintable(got));
        qInfo("%s", qPrintable(got));
    }
};

QTEST_GUILESS_MAIN(TestE2eSound)
#include "tst_e2e_sound.moc"
