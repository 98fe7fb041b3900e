// Tests of the sample tune built into the program folder.
#include "TestEnv.h"
#include "core/settings/ProfileFile.h"

#include <QFile>
#include <QTest>

#include <fluidsynth.h>

#include <map>

using namespace qarn;

namespace {

// Reads big-endian fields and MIDI variable-length numbers from the bytes; ok turns false once a
// read runs past the end and stays false, so one check after a track covers every read in it.
struct Reader {
    const QByteArray& bytes;
    qsizetype pos = 0;
    bool ok = true;

    // Joins n bytes high byte first, so 00 06 gives 6; past the end it stops and returns 0.
    quint32 take(int n) {
        quint32 v = 0;
        for (int i = 0; i < n; ++i) {
            if (pos >= bytes.size()) {
                ok = false;
                return 0;
            }
            v = (v << 8) | quint8(bytes[pos++]);
        }
        return v;
    }
    // Seven bits per byte, a set high bit meaning more follow: 83 60 gives 3 * 128 + 96 = 480. A
    // value still unfinished after four bytes clears ok.
    quint32 variable() {
        quint32 v = 0;
        for (int i = 0; i < 4; ++i) {
            const quint32 b = take(1);
            v = (v << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return v;
    }
};

} // namespace

class SampleTuneTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::ensurePrivateRuntimeDir(); }

    // Walks every event: the file must be a sound Type 1 file of about half a minute with every
    // note released, as the default "LastFile" a first start opens.
    void sampleTuneIsAShortWellFormedMidiFile() {
        const QString path = defaultLastFile(QStringLiteral(QARN_PROGRAM_DIR));
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray bytes = file.readAll();
        QVERIFY(fluid_is_midifile(QFile::encodeName(path).constData()));

        Reader r{bytes};
        QCOMPARE(r.take(4), 0x4D546864u); // MThd
        QCOMPARE(r.take(4), 6u);
        QCOMPARE(r.take(2), 1u);
        const quint32 tracks = r.take(2);
        const quint32 division = r.take(2);
        QVERIFY(tracks >= 2 && division > 0 && division < 0x8000);

        quint32 microsPerQuarter = 500000;
        quint64 longestTicks = 0;
        int notes = 0;
        for (quint32 t = 0; t < tracks; ++t) {
            QCOMPARE(r.take(4), 0x4D54726Bu); // MTrk
            const quint32 length = r.take(4);
            // The track's declared length fixes where its events must stop; the loop and the check
            // after it hold every event inside it.
            const qsizetype end = r.pos + length;
            QVERIFY(end <= bytes.size());
            quint64 ticks = 0;
            std::map<int, int> sounding;
            bool endOfTrack = false;
            while (r.ok && r.pos < end && !endOfTrack) {
                ticks += r.variable();
                const quint32 status = r.take(1);
                QVERIFY2(status & 0x80, "running status is not used by the generator");
                if (status == 0xFF) {
                    const quint32 type = r.take(1);
                    const quint32 length = r.variable();
                    // Only the last tempo read is kept, and the length at the end is reckoned with
                    // it.
                    if (type == 0x51)
                        microsPerQuarter = r.take(3);
                    else
                        r.pos += length;
                    endOfTrack = type == 0x2F;
                    continue;
                }
                // Channel and note number together, so channel 2, note 60 gives 316, and the same
                // note on two channels is tracked apart.
                const int key = int(status & 0x0F) * 128 + int(r.take(1));
                // Masking with 0xE0 matches both 0xC0 and 0xD0, the two kinds with a single data
                // byte; every other kind has a second one.
                const int dataBytes = (status & 0xE0) == 0xC0 ? 0 : 1;
                const quint32 velocity = dataBytes ? r.take(1) : 0;
                // A note-on of velocity 0 falls to the release branch, as MIDI treats it.
                if ((status & 0xF0) == 0x90 && velocity > 0) {
                    ++sounding[key];
                    ++notes;
                } else if ((status & 0xF0) == 0x80 || (status & 0xF0) == 0x90) {
                    // Releasing a note that is not sounding fails the test.
                    QVERIFY(sounding[key]-- > 0);
                }
            }
            QVERIFY(r.ok && endOfTrack && r.pos == end);
            for (const auto& [key, count] : sounding)
                QVERIFY2(count == 0, "a note is never released");
            longestTicks = std::max(longestTicks, ticks);
        }
        QCOMPARE(r.pos, bytes.size());
        // Ticks over division give quarter notes, times microseconds per quarter: 28800 ticks at
        // 480 and 500000 µs make 30 s.
        const double seconds = double(longestTicks) / division * microsPerQuarter / 1e6;
        QVERIFY2(seconds >= 20 && seconds <= 32, qPrintable(QString::number(seconds)));
        QVERIFY(notes > 100);
    }
};

QTEST_GUILESS_MAIN(SampleTuneTest)
#include "tst_sample_tune.moc"
