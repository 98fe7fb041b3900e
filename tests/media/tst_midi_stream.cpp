// MIDI rendering: what libmpv plays from the synthesizer stream, captured with its PCM writer.
#include "MediaFixtures.h"
#include "SoundMonitor.h"
#include "TestEnv.h"
#include "core/media/MidiFile.h"
#include "media/engine/MediaSource.h"
#include "media/engine/MidiStream.h"
#include "media/engine/MpvEngine.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <mpv/client.h>

#include <clocale>
#include <cmath>
#include <memory>

using namespace qarn::playback;

namespace {

struct Capture {
    bool accepted = false; // libmpv took the load command
    double seconds = 0;
    double loudSeconds = 0;      // 10 ms blocks above a low level
    double firstOnset = -1;      // start of the first loud block
    std::vector<qint16> samples; // interleaved stereo
};

// 16 beats at 120 bpm (8 s), then 6 beats at 60 bpm: 14 s, a note on every beat.
QByteArray longSong() {
    auto varLen = [](QByteArray& b, quint32 v) {
        QByteArray t(1, char(v & 0x7F));
        while (v >>= 7)
            t.prepend(char(0x80 | (v & 0x7F)));
        b += t;
    };
    QByteArray tempo;
    varLen(tempo, 0);
    tempo += QByteArray::fromHex("ff510307a120");
    varLen(tempo, 16 * 480);
    tempo += QByteArray::fromHex("ff51030f4240");
    varLen(tempo, 6 * 480);
    tempo += QByteArray::fromHex("ff2f00");
    QByteArray notes;
    for (int beat = 0; beat < 22; ++beat) {
        varLen(notes, beat == 0 ? 0 : 96);
        notes += QByteArray::fromHex("904864");
        varLen(notes, 384);
        notes += QByteArray::fromHex("804840");
    }
    varLen(notes, 96);
    notes += QByteArray::fromHex("ff2f00");
    QByteArray b = QByteArray::fromHex("4d546864000000060001000201e0"); // 480 ticks per beat
    for (const QByteArray& t : {tempo, notes}) {
        b += "MTrk";
        for (int i = 3; i >= 0; --i)
            b += char((t.size() >> (8 * i)) & 0xFF);
        b += t;
    }
    return b;
}

// Plays the source from `start` seconds to its end into a WAV file, loaded with its own options
// as the engine loads it; the PCM writer runs faster than real time.
Capture render(MidiProtocol& protocol, const MidiSource& source, const QByteArray& start,
               const QString& out) {
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return {};
    const QByteArray file = QFile::encodeName(out);
    for (auto [k, v] : {std::pair{"vo", "null"},
                        {"ao", "pcm"},
                        {"ao-pcm-file", file.constData()},
                        {"ao-pcm-waveheader", "no"},
                        {"audio-format", "s16"},
                        {"audio-channels", "stereo"},
                        {"audio-samplerate", "44100"},
                        {"load-scripts", "no"},
                        {"ytdl", "no"}})
        mpv_set_option_string(mpv, k, v);
    Capture c;
    if (mpv_initialize(mpv) >= 0 && protocol.registerWith(mpv)) {
        FileOptions options = source.fileOptions();
        options.emplace_back("start", start);
        c.accepted = loadFile(mpv, source.url(), options, nullptr) >= 0;
        while (c.accepted) {
            const mpv_event* e = mpv_wait_event(mpv, 20);
            if (e->event_id == MPV_EVENT_NONE || e->event_id == MPV_EVENT_END_FILE)
                break;
        }
    }
    mpv_terminate_destroy(mpv);

    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    const QByteArray pcm = f.readAll();
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const qsizetype frames = pcm.size() / 4;
    c.seconds = double(frames) / 44100;
    c.samples.assign(s, s + frames * 2);
    constexpr int kBlock = 441;
    for (qsizetype b = 0; b + kBlock <= frames; b += kBlock) {
        double sum = 0;
        for (qsizetype i = b * 2; i < (b + kBlock) * 2; ++i)
            sum += double(s[i]) * s[i];
        if (std::sqrt(sum / (kBlock * 2)) > 100) {
            c.loudSeconds += 0.01;
            if (c.firstOnset < 0)
                c.firstOnset = double(b) / 44100;
        }
    }
    return c;
}

} // namespace

class tst_MidiStream : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    void initTestCase() {
        qarn::test::ensurePrivateRuntimeDir();
        if (MidiProtocol::soundFontPath().isEmpty())
            QSKIP("no General MIDI SoundFont installed");
    }

    void rendersTheSongFromTheRequestedPlace_data() {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("minLoud");
        // Five notes of 0.42 s and 0.83 s; release tails add to the loud time.
        QTest::newRow("whole song") << QByteArray("0") << 3.0 << 2.0;
        // Within what libmpv has already read: the notes at 1.0, 1.5 and 2.0 s sound.
        QTest::newRow("from 0.75 s") << QByteArray("0.75") << 2.25 << 1.4;
    }
    void rendersTheSongFromTheRequestedPlace() {
        QFETCH(QByteArray, start);
        QFETCH(double, seconds);
        QFETCH(double, minLoud);
        MidiProtocol protocol;
        const MidiSource source(
            protocol, std::make_shared<const MidiSong>(parseMidiFile(qarn::test::midiBytes())));
        const Capture c = render(protocol, source, start, m_dir.filePath("out.raw"));
        QVERIFY(c.accepted);
        QVERIFY2(qAbs(c.seconds - seconds) < 0.05, qPrintable(QString::number(c.seconds)));
        QVERIFY2(c.loudSeconds >= minLoud, qPrintable(QString::number(c.loudSeconds)));
        QVERIFY(c.loudSeconds <= c.seconds);
    }

    // A seek far into the song lands on the right beat through the tempo change: after 10.25 s
    // the next note starts at 11.0 s. Notes begun before the seek point are not replayed.
    void seekLandsOnTheBeatAfterATempoChange() {
        MidiProtocol protocol;
        const MidiSource source(protocol,
                                std::make_shared<const MidiSong>(parseMidiFile(longSong())));
        const Capture c = render(protocol, source, "10.25", m_dir.filePath("seek.raw"));
        QVERIFY2(qAbs(c.seconds - 3.75) < 0.05, qPrintable(QString::number(c.seconds)));
        QVERIFY2(qAbs(c.firstOnset - 0.75) <= 0.03, qPrintable(QString::number(c.firstOnset)));
    }

    // The synth kept warm for the next song has just played this song's last note: the second
    // start must begin with the first note, without the last one's tail over it.
    void aSynthUsedBeforeStartsSilent() {
        const std::vector<int> notes(qarn::test::distinctNotes().begin(),
                                     qarn::test::distinctNotes().begin() + 3);
        const QString path = qarn::test::writeTones(m_dir.filePath("three.mid"), notes, 400);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        MidiProtocol protocol;
        const MidiSource source(protocol,
                                std::make_shared<const MidiSong>(parseMidiFile(file.readAll())));
        for (int round = 1; round <= 2; ++round) {
            const Capture c = render(protocol, source, "0", m_dir.filePath("again.raw"));
            QVERIFY(c.seconds > 1);
            std::vector<qint16> left;
            for (size_t i = 0; i < c.samples.size() && left.size() < 44100 * 200 / 1000; i += 2)
                left.push_back(c.samples[i]);
            const std::vector<int> tones = qarn::test::classifyWindows(
                left, 44100, 20, qarn::test::noteFrequencies(notes), 100);
            for (size_t w = 0; w < tones.size(); ++w)
                QVERIFY2(tones[w] <= 0, qPrintable(QStringLiteral("round %1, %2 ms: note %3")
                                                       .arg(round)
                                                       .arg(w * 20)
                                                       .arg(tones[w])));
        }
    }

    void unknownUrlFailsToLoad() {
        MidiProtocol protocol;
        const MidiSource source(
            protocol, std::make_shared<const MidiSong>(parseMidiFile(qarn::test::midiBytes())));
        protocol.remove(source.url());
        const Capture c = render(protocol, source, "0", m_dir.filePath("none.raw"));
        QVERIFY(c.accepted);
        QCOMPARE(c.seconds, 0.0);
    }
};

QTEST_GUILESS_MAIN(tst_MidiStream)
#include "tst_midi_stream.moc"
