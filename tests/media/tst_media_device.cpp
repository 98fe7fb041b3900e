// Media device on real media: formats, play, pause, stop, seek, the end, CD tracks, bad input.
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "media/MediaDevice.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>

using namespace qarn::test;
using Mode = MediaDevice::Mode;

namespace {

// Every refused operation must throw exactly this text. It is compared for equality, not searched
// for as a part.
const QString kNotOpen = QStringLiteral("No MCI device open");

// Runs f and returns the message of an EMCIDeviceError it throws, or an empty string if it throws
// nothing. Any other exception passes through to the caller.
QString errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const EMCIDeviceError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Same byte layout as the CD positions the device reports: track in the low byte, then minutes,
// seconds and frames.
quint32 packed(int track, int minutes, int seconds, int frames) {
    return quint32(track) | quint32(minutes) << 8 | quint32(seconds) << 16 | quint32(frames) << 24;
}

// Turns a packed CD position into frames from the start of its track, dropping the track byte. For
// example, packed(3, 0, 1, 15) gives 0 * 4500 + 1 * 75 + 15 = 90.
int framesIntoTrack(qint64 packed) {
    return int(packed >> 8 & 0xFF) * 60 * 75 + int(packed >> 16 & 0xFF) * 75 + int(packed >> 24);
}

} // namespace

class tst_MediaDevice : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // An empty value marks a fixture that could not be made, such as one needing ffmpeg. Tests
    // skip on it.
    QMap<QString, QString> m_media; // by suffix
    CdImage m_cd;

    QString file(const QString& name) const { return m_dir.filePath(name); }

    // Auto-selecting the device type on every open lets the file decide the type. This is also how
    // a test leaves CD mode.
    void openFile(MediaDevice& d, const QString& path) {
        d.setDeviceType(dtAutoSelect);
        d.setFileName(path);
        d.Open();
    }

    // Plays until the device stops by itself at the end.
    static bool playsToEnd(MediaDevice& d, int timeoutMs = 8000) {
        // Succeeds only if the device stops within the timeout and then reports its position as
        // equal to its length.
        d.Play();
        return QTest::qWaitFor([&] { return d.mode() == Mode::Stopped; }, timeoutMs) &&
               d.Position() == d.Length();
    }

    // The rows shared by the playback tests: one wave file, one ffmpeg file that may be missing,
    // and one MIDI file.
    void mediaRows() {
        QTest::addColumn<QString>("suffix");
        for (const char* s : {"wav", "mp3", "mid"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }

private slots:
    // Null outputs mean no sound is heard and no video window opens. The fixtures are: 3000 ms of
    // wave audio, 3 s mp3 and wma, 2 s videos, and a CD image of 150, 120 and 90 frames.
    void initTestCase() {
        ensurePrivateRuntimeDir();
        MediaDevice::setNullOutputs(true);
        MediaDevice::setModuleDir(QStringLiteral(QARN_PROGRAM_DIR));
        QVERIFY(m_dir.isValid());
        m_media["wav"] = writeWav(file("tone.wav"), 3000);
        m_media["mid"] = writeMidi(file("song.mid"));
        m_media["rmi"] = writeRmi(file("song.rmi"));
        for (const char* s : {"mp3", "wma"})
            m_media[s] = encodeWithFfmpeg(file(QStringLiteral("tone.") + s), 3);
        for (const char* s : {"wmv", "avi", "mpg"})
            m_media[s] = encodeWithFfmpeg(file(QStringLiteral("clip.") + s), 2);
        QDir().mkpath(file("cd"));
        m_cd = writeCdImage(file("cd"), {150, 120, 90});
        QVERIFY(!m_cd.cue.isEmpty());
    }

    // Each length is in milliseconds. The tolerance is the largest difference allowed, wider for
    // encoded formats.
    void opensEachFormatWithItsLength_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<qint64>("length");
        QTest::addColumn<qint64>("tolerance");
        QTest::newRow("wav") << "wav" << qint64(3000) << qint64(1);
        QTest::newRow("mid, tempo change") << "mid" << kMidiLengthMs << qint64(1);
        QTest::newRow("rmi") << "rmi" << kMidiLengthMs << qint64(1);
        // Encoders pad the audio by up to a frame or two.
        QTest::newRow("mp3") << "mp3" << qint64(3000) << qint64(80);
        QTest::newRow("wma") << "wma" << qint64(3000) << qint64(150);
        QTest::newRow("wmv") << "wmv" << qint64(2000) << qint64(150);
        QTest::newRow("avi") << "avi" << qint64(2000) << qint64(150);
        QTest::newRow("mpg") << "mpg" << qint64(2000) << qint64(150);
    }
    // A new device starts NotOpen. After opening it is Stopped at 0, and every file counts as one
    // track starting at 0.
    void opensEachFormatWithItsLength() {
        QFETCH(QString, suffix);
        QFETCH(qint64, length);
        QFETCH(qint64, tolerance);
        if (m_media[suffix].isEmpty()) {
            QVERIFY2(!haveFfmpeg(), "ffmpeg could not make the fixture");
            QSKIP("ffmpeg is missing");
        }
        MediaDevice d;
        QCOMPARE(d.mode(), Mode::NotOpen);
        openFile(d, m_media[suffix]);
        QVERIFY(d.isOpen());
        QCOMPARE(d.mode(), Mode::Stopped);
        QVERIFY2(qAbs(d.Length() - length) <= tolerance, qPrintable(QString::number(d.Length())));
        QCOMPARE(d.Position(), qint64(0));
        QCOMPARE(d.Tracks(), 1);
        QCOMPARE(d.TrackPosition(1), qint64(0));
    }

    void pauseHoldsAndResumes_data() { mediaRows(); }
    // Pause toggles: the first call holds the position, and the second resumes from it. The
    // position must not move at all during 300 ms of pause.
    void pauseHoldsAndResumes() {
        QFETCH(QString, suffix);
        if (m_media[suffix].isEmpty())
            QSKIP("ffmpeg is missing");
        MediaDevice d;
        openFile(d, m_media[suffix]);
        d.Play();
        QCOMPARE(d.mode(), Mode::Playing);
        QTRY_VERIFY(d.Position() >= 300);
        d.Pause();
        QCOMPARE(d.mode(), Mode::Paused);
        const qint64 paused = d.Position();
        QVERIFY(!QTest::qWaitFor([&] { return d.Position() != paused; }, 300));
        d.Pause();
        QCOMPARE(d.mode(), Mode::Playing);
        QTRY_VERIFY(d.Position() > paused + 100);
        QVERIFY(d.Position() < paused + 2000);
    }

    // Unlike a seek, stopping keeps the position, and the next Play continues from it rather than
    // from 0.
    void stopKeepsPosition() {
        MediaDevice d;
        openFile(d, m_media["wav"]);
        d.Play();
        QTRY_VERIFY(d.Position() >= 300);
        d.Stop();
        QCOMPARE(d.mode(), Mode::Stopped);
        const qint64 stopped = d.Position();
        QVERIFY(!QTest::qWaitFor([&] { return d.Position() != stopped; }, 200));
        d.Pause(); // a stopped device ignores pause
        QCOMPARE(d.mode(), Mode::Stopped);
        d.Play();
        QTRY_VERIFY(d.Position() > stopped);
        QVERIFY(d.Position() < stopped + 2000);
    }

    void seekWhilePausedLeavesItStoppedThere_data() { mediaRows(); }
    // A seek always ends in Stopped, whether the device was paused or playing, and lands within 2
    // ms of the asked time. Playing from 1800 must move past 1900 but stay under 2900.
    void seekWhilePausedLeavesItStoppedThere() {
        QFETCH(QString, suffix);
        if (m_media[suffix].isEmpty())
            QSKIP("ffmpeg is missing");
        MediaDevice d;
        openFile(d, m_media[suffix]);
        d.Play();
        QTRY_VERIFY(d.Position() > 0);
        d.Pause();
        d.setPosition(1800);
        QCOMPARE(d.mode(), Mode::Stopped);
        QVERIFY2(qAbs(d.Position() - 1800) <= 2, qPrintable(QString::number(d.Position())));
        d.Play();
        QTRY_VERIFY(d.Position() > 1900);
        QVERIFY(d.Position() < 2900);
        d.setPosition(0); // seeking while playing stops too
        QCOMPARE(d.mode(), Mode::Stopped);
        QCOMPARE(d.Position(), qint64(0));
    }

    // The time told while playing runs forward only, and a jump asked for is seen at once, never
    // a time from before it.
    void positionRunsForwardAndFollowsJumps_data() { mediaRows(); }
    // Over 1.5 s, each reading may fall at most 50 ms below the highest so far. After a seek to
    // 2000 followed by Play, a reading taken 100 ms later must lie within 2000..2400. That window
    // is checked 15 times, 20 ms apart.
    void positionRunsForwardAndFollowsJumps() {
        QFETCH(QString, suffix);
        if (m_media[suffix].isEmpty())
            QSKIP("ffmpeg is missing");
        MediaDevice d;
        openFile(d, m_media[suffix]);
        d.Play();
        qint64 last = 0;
        QElapsedTimer clock;
        clock.start();
        // A stale telling is up to a quarter of a second old. A few milliseconds back right at
        // the start (0 after 1 and after 14, MIDI, under load) are not one.
        constexpr qint64 kSettling = 50;
        while (clock.elapsed() < 1500) {
            const qint64 now = d.Position();
            QVERIFY2(now >= last - kSettling,
                     qPrintable(QStringLiteral("%1 after %2").arg(now).arg(last)));
            last = std::max(last, now);
            QTest::qWait(20);
        }
        QVERIFY(last > 500);
        // From the jump on, never more than the time since it (and a little): a starved test
        // reads late, never a time from before the jump.
        const auto startsAt = [&](qint64 to, const char* what) {
            QElapsedTimer since;
            since.start();
            for (int i = 0; i < 15; ++i) {
                const qint64 now = d.Position();
                if (now < to || now > to + since.elapsed() + 300)
                    return QStringLiteral("%1 after %2 at %3").arg(now).arg(what).arg(to);
                QTest::qWait(20);
            }
            return QString();
        };
        for (const qint64 to : {qint64(200), qint64(2000), qint64(100)}) {
            d.setPosition(to);
            d.Play();
            const QString wrong = startsAt(to, "a seek");
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        }
        d.setPosition(2000);
        d.Play();
        QTest::qWait(300);
        // A different file is opened while the first plays, MIDI for the wave row and wave
        // otherwise, so the old file's position must not leak into the new one.
        openFile(d, m_media[suffix == "wav" ? "mid" : "wav"]);
        d.Play();
        const QString wrong = startsAt(0, "another file opened");
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    void endReadsAsLengthAndPlayRestarts_data() { mediaRows(); }
    // Starting 300 ms before the end keeps the wait short. At the end, Pause is ignored, and Play
    // restarts from the beginning, not from the length.
    void endReadsAsLengthAndPlayRestarts() {
        QFETCH(QString, suffix);
        if (m_media[suffix].isEmpty())
            QSKIP("ffmpeg is missing");
        MediaDevice d;
        openFile(d, m_media[suffix]);
        d.setPosition(d.Length() - 300);
        QVERIFY(playsToEnd(d));
        d.Pause(); // nothing to pause at the end
        QCOMPARE(d.mode(), Mode::Stopped);
        QCOMPARE(d.Position(), d.Length());
        d.Play();
        QCOMPARE(d.mode(), Mode::Playing);
        QVERIFY2(d.Position() < 1000, qPrintable(QString::number(d.Position())));
        QTRY_VERIFY(d.Position() > 0);
    }

    // The window sends the engine CLOSE_WIN; with null outputs there is no window, so the key is
    // given to the engine directly.
    void closingTheVideoWindowStopsInPlace_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("audio") << "wav";
        QTest::newRow("video") << "avi";
    }
    // Only the engine's own CLOSE_WIN raises stoppedOnItsOwn. The device stays open, stopped at
    // the current position, and Play resumes from there. A later natural end, a Close and a reopen
    // must not raise the signal again, so the count stays 1.
    void closingTheVideoWindowStopsInPlace() {
        QFETCH(QString, suffix);
        if (m_media[suffix].isEmpty())
            QSKIP("ffmpeg is missing");
        MediaDevice d;
        QSignalSpy told(&d, &MediaDevice::stoppedOnItsOwn);
        openFile(d, m_media[suffix]);
        d.Play();
        QTRY_VERIFY(d.Position() >= 300);
        d.runEngineCommand({"keypress", "CLOSE_WIN"});
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(d.isOpen());
        QCOMPARE(d.mode(), Mode::Stopped);
        const qint64 kept = d.Position();
        QVERIFY2(kept >= 300 && kept < d.Length(), qPrintable(QString::number(kept)));

        d.Play();
        QCOMPARE(d.mode(), Mode::Playing);
        QVERIFY2(d.Position() >= kept && d.Position() < kept + 1000,
                 qPrintable(QString::number(d.Position())));
        QVERIFY(playsToEnd(d, 5000));
        // What the player asks for, and the end of the file, are not told.
        d.Close();
        openFile(d, m_media[suffix]);
        QVERIFY(playsToEnd(d, 5000));
        QCOMPARE(told.count(), 1);
    }

    // Opening the open file again starts it over as its first open did; a file changed since
    // is read anew.
    void openingTheOpenFileAgainStartsOver_data() {
        QTest::addColumn<bool>("rewritten");
        QTest::newRow("unchanged") << false;
        QTest::newRow("rewritten") << true;
    }
    // Open is called again without a new file name. It must stop the device at 0 and take its
    // length from the file as it is now: 1000 ms once rewritten, 3000 ms otherwise.
    void openingTheOpenFileAgainStartsOver() {
        QFETCH(bool, rewritten);
        const QString copy = file("again.wav");
        QFile::remove(copy);
        QVERIFY(QFile::copy(m_media["wav"], copy));
        MediaDevice d;
        openFile(d, copy);
        d.setPosition(2500);
        QVERIFY(playsToEnd(d));
        if (rewritten)
            QCOMPARE(writeWav(copy, 1000), copy);
        d.Open();
        QCOMPARE(d.mode(), Mode::Stopped);
        QCOMPARE(d.Position(), qint64(0));
        QCOMPARE(d.Length(), qint64(rewritten ? 1000 : 3000));
        QVERIFY(playsToEnd(d));
    }

    void unloadNotAskedForClosesTheDevice_data() {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("stopped by the engine") << QStringList{"stop"};
        QTest::newRow("engine ended") << QStringList{"quit"};
    }
    // An engine that stops or quits unasked closes the device completely and reports it once. The
    // device must then open and play other files normally, with no further signal.
    void unloadNotAskedForClosesTheDevice() {
        QFETCH(QStringList, command);
        MediaDevice d;
        QSignalSpy told(&d, &MediaDevice::stoppedOnItsOwn);
        openFile(d, m_media["wav"]);
        d.Play();
        QTRY_VERIFY(d.Position() > 0);
        d.runEngineCommand(command);
        QTRY_COMPARE(told.count(), 1);
        QVERIFY(!d.isOpen());
        QCOMPARE(d.mode(), Mode::NotOpen);
        QCOMPARE(d.Position(), qint64(0));
        QCOMPARE(errorOf([&] { d.Play(); }), kNotOpen);

        openFile(d, m_media["wav"]);
        d.setPosition(2500);
        QVERIFY(playsToEnd(d));
        d.Close();
        openFile(d, m_media["mid"]);
        QVERIFY(d.isOpen());
        d.setPosition(2700);
        QVERIFY(playsToEnd(d));
        QCOMPARE(told.count(), 1);
    }

    // The start position is used by the next Play only. After an explicit seek to 500, Play starts
    // at 500 and not at 2000. Pause right after Play lets the position be read before it runs far.
    void startPositionServesTheNextPlayOnly() {
        MediaDevice d;
        openFile(d, m_media["wav"]);
        d.setStartPos(2000);
        d.Play();
        d.Pause();
        QVERIFY(d.Position() >= 2000);
        QVERIFY(d.Position() < 2500);
        d.setPosition(500);
        d.Play();
        d.Pause();
        QVERIFY(d.Position() >= 500);
        QVERIFY(d.Position() < 1500);
    }

    // Row numbers index the ops array in the test in the same order as these names, so the two
    // lists must be changed together.
    void refusesWithNothingOpen_data() {
        QTest::addColumn<int>("operation");
        QTest::addColumn<bool>("afterClose");
        const char* names[] = {"Play", "Pause", "Stop", "setPosition", "Length", "Tracks"};
        for (int op = 0; op < 6; ++op) {
            QTest::addRow("%s on a new device", names[op]) << op << false;
            QTest::addRow("%s after Close", names[op]) << op << true;
        }
    }
    // Operations that act on media throw, while Position, TrackPosition and setStartPos answer
    // quietly on a closed device.
    void refusesWithNothingOpen() {
        QFETCH(int, operation);
        QFETCH(bool, afterClose);
        MediaDevice d;
        if (afterClose) {
            openFile(d, m_media["wav"]);
            d.Close();
        }
        const std::function<void()> ops[] = {[&] { d.Play(); },   [&] { d.Pause(); },
                                             [&] { d.Stop(); },   [&] { d.setPosition(0); },
                                             [&] { d.Length(); }, [&] { d.Tracks(); }};
        QCOMPARE(errorOf(ops[operation]), kNotOpen);
        QCOMPARE(d.mode(), Mode::NotOpen);
        QVERIFY(!d.isOpen());
        QCOMPARE(d.Position(), qint64(0));
        QCOMPARE(d.TrackPosition(1), qint64(0));
        d.setStartPos(100); // accepted, used by a later play
    }

    void badInput_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("error"); // part of the message; empty: it opens and plays

        QTest::newRow("missing file") << file("nothing-here.mp3") << "File not found";
        QTest::newRow("folder") << m_dir.path() << "folder";
        // Opening for writing creates the zero-byte file. The temporary QFile closes it at once.
        QFile(file("empty.mp3")).open(QIODevice::WriteOnly);
        QTest::newRow("zero-byte file") << file("empty.mp3") << "empty";

        QByteArray noise(64 * 1024, '\0');
        // A fixed seed keeps the noise the same on every run.
        QRandomGenerator rng(7);
        for (char& c : noise)
            c = char(rng.bounded(256));
        for (const char* name : {"noise.mp3", "noise.mid"}) {
            QFile f(file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(noise);
        }
        QTest::newRow("random bytes named .mp3") << file("noise.mp3") << "Unrecognized file format";
        QTest::newRow("random bytes named .mid") << file("noise.mid") << "Damaged MIDI file";
        {
            QFile f(file("text.wav"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("just some words\n").repeated(100));
        }
        QTest::newRow("text named .wav") << file("text.wav") << "Unrecognized file format";

        QByteArray midi = midiBytes();
        // In a standard MIDI header, bytes 12 and 13 hold the ticks per quarter note, after
        // "MThd", the length, the format and the track count.
        midi[12] = 0;
        midi[13] = 0; // zero ticks per beat
        QByteArray truncatedMidi = midiBytes().left(40);
        QByteArray badMagic = midiBytes();
        badMagic[1] = 'X';
        const std::pair<const char*, QByteArray> midis[] = {
            {"division.mid", midi}, {"truncated.mid", truncatedMidi}, {"magic.mid", badMagic}};
        for (const auto& [name, bytes] : midis) {
            QFile f(file(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        QTest::newRow("MIDI header with zero division") << file("division.mid") << "Damaged MIDI";
        QTest::newRow("MIDI without its header magic") << file("magic.mid") << "Damaged MIDI";
        QTest::newRow("MIDI cut inside a track") << file("truncated.mid") << "Damaged MIDI";

        // The header promises 3 s, the data holds 1 s.
        writeWav(file("truncated.wav"), 3000);
        // A canonical 44-byte WAV header plus 44100 four-byte frames leaves one second of data.
        // The empty error marks this row as one that must open and play to its shortened end.
        QVERIFY(QFile::resize(file("truncated.wav"), 44 + 44100 * 4));
        QTest::newRow("truncated WAV") << file("truncated.wav") << QString();
    }
    void badInput() {
        QFETCH(QString, path);
        QFETCH(QString, error);
        MediaDevice d;
        // The wave file is opened first, so a failed open is also checked for closing what was
        // open.
        openFile(d, m_media["wav"]); // a failed open must also close what was open
        d.setFileName(path);
        if (error.isEmpty()) {
            d.Open();
            QVERIFY(playsToEnd(d));
            return;
        }
        const QString message = errorOf([&] { d.Open(); });
        QVERIFY2(message.contains(error), qPrintable(message));
        // Every failure message must name the file as well as the reason.
        QVERIFY2(message.contains(path), qPrintable(message));
        QVERIFY(!d.isOpen());
        QCOMPARE(d.mode(), Mode::NotOpen);
        QCOMPARE(errorOf([&] { d.Play(); }), kNotOpen);
        // The device stays usable.
        openFile(d, m_media["wav"]);
        QCOMPARE(d.Length(), qint64(3000));
    }

    void fileDeletedAfterOpenStillPlays_data() {
        QTest::addColumn<QString>("suffix");
        QTest::newRow("wav") << "wav";
        QTest::newRow("mid") << "mid";
    }
    // The device must keep reading a file it already opened even after the file is removed from
    // the folder, playing it from 2000 to the end.
    void fileDeletedAfterOpenStillPlays() {
        QFETCH(QString, suffix);
        const QString copy = file("doomed." + suffix);
        QVERIFY(QFile::copy(m_media[suffix], copy));
        MediaDevice d;
        openFile(d, copy);
        QVERIFY(QFile::remove(copy));
        d.setPosition(2000);
        QVERIFY(playsToEnd(d));
    }

    // In CD mode, lengths and positions are packed times. The length is the lead-out, 90 frames (1
    // s 15) into track 3. The start position picks track 2 for the next Play. A packed seek reads
    // back exactly. After the end, Play starts over from track 1.
    void cdTracksAndPackedPositions() {
        MediaDevice d;
        openFile(d, m_media["wav"]);
        d.setDeviceType(dtCDAudio);
        d.setCdDevice(m_cd.cue);
        d.Open();
        QCOMPARE(d.Tracks(), 3);
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(d.TrackPosition(n), qint64(n));
        QCOMPARE(d.Length(), qint64(packed(3, 0, 1, 15))); // 90 frames into track 3
        QCOMPARE(d.Position(), qint64(packed(1, 0, 0, 0)));

        d.setStartPos(d.TrackPosition(2));
        d.Play();
        QCOMPARE(d.Position() & 0xFF, 2);
        QTRY_VERIFY(framesIntoTrack(d.Position()) > 0);
        d.Pause();
        const qint64 inTrack2 = d.Position();
        QCOMPARE(inTrack2 & 0xFF, 2);
        QVERIFY2(framesIntoTrack(inTrack2) > 0, qPrintable(QString::number(inTrack2)));

        d.setPosition(packed(2, 0, 1, 10));
        QCOMPARE(d.Position(), qint64(packed(2, 0, 1, 10)));
        d.setPosition(d.TrackPosition(3));
        QCOMPARE(d.Position(), qint64(packed(3, 0, 0, 0)));
        QVERIFY(playsToEnd(d));
        QCOMPARE(d.Position(), qint64(packed(3, 0, 1, 15)));
        d.Play();
        QCOMPARE(d.Position() & 0xFF, 1);

        // A user's file ends CD mode.
        openFile(d, m_media["wav"]);
        QCOMPARE(d.Length(), qint64(3000));
        QCOMPARE(d.Tracks(), 1);
    }

    // The program reaches the door through the device; an image's door leaves the image be.
    void cdDoorOfAnImage() {
        MediaDevice d;
        d.setCdDevice(m_cd.cue);
        const std::unique_ptr<qarn::CdDoor> door = d.createCdDoor();
        QVERIFY(door);
        door->open();
        door->close();
        d.setDeviceType(dtCDAudio);
        d.Open();
        QCOMPARE(d.Tracks(), 3);
    }

    void cdOpenFailure_data() {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing image") << file("none.cue") << "not found";
        QFile f(file("bad.cue"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("this is not a cue sheet\n");
        f.close();
        QTest::newRow("garbage cue sheet") << file("bad.cue") << "Cannot read the CD image";
    }
    // A failed CD open leaves the device closed but keeps its CD device type, so the same settings
    // can be tried again.
    void cdOpenFailure() {
        QFETCH(QString, image);
        QFETCH(QString, error);
        MediaDevice d;
        openFile(d, m_media["wav"]);
        d.setDeviceType(dtCDAudio);
        d.setCdDevice(image);
        const QString message = errorOf([&] { d.Open(); });
        QVERIFY2(message.contains(error), qPrintable(message));
        QVERIFY(!d.isOpen());
        QCOMPARE(d.DeviceType(), dtCDAudio);
    }
};

QTEST_GUILESS_MAIN(tst_MediaDevice)
#include "tst_media_device.moc"
