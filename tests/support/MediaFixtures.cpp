// Media made at test time: WAV, MIDI and BIN/CUE written here, the rest encoded by ffmpeg.
#include "MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cmath>

namespace qarn::test {

namespace {

// Writes the low `bytes` bytes of v, least significant first. For example, putLe(b, 0x1234, 2)
// appends 34 12.
void putLe(QByteArray& b, quint32 v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// Writes the bytes most significant first. For example, putBe(b, 480, 2) appends 01 E0.
void putBe(QByteArray& b, quint32 v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
// MIDI variable-length number: 7 bits a byte, built back to front so that every byte but the last
// has 0x80 set. For example, 1920 gives 8F 00 and 0 gives a single 00.
void putVarLen(QByteArray& b, quint32 v) {
    QByteArray tmp;
    tmp.prepend(char(v & 0x7F));
    while (v >>= 7)
        tmp.prepend(char(0x80 | (v & 0x7F)));
    b.append(tmp);
}

// frames counts stereo frames of 4 bytes each, with the same 16-bit sample on both channels. The
// amplitude is 8000 and the rate is fixed at 44100 Hz.
QByteArray sinePcm(qint64 frames, double frequency) {
    QByteArray pcm;
    pcm.reserve(frames * 4);
    for (qint64 i = 0; i < frames; ++i) {
        const auto v = qint16(8000 * std::sin(2 * M_PI * frequency * double(i) / 44100));
        putLe(pcm, quint16(v), 2);
        putLe(pcm, quint16(v), 2);
    }
    return pcm;
}

// A 44-byte header: the RIFF size is 36 plus the data, which is the file size minus 8. It sets PCM
// format 1, 2 channels, 44100 Hz, 176400 bytes a second, 4-byte frames and 16 bits.
QByteArray wavBytes(const QByteArray& pcm) {
    QByteArray b("RIFF");
    putLe(b, 36 + quint32(pcm.size()), 4);
    b += "WAVEfmt ";
    putLe(b, 16, 4);
    putLe(b, 1, 2);
    putLe(b, 2, 2);
    putLe(b, 44100, 4);
    putLe(b, 44100 * 4, 4);
    putLe(b, 4, 2);
    putLe(b, 16, 2);
    b += "data";
    putLe(b, quint32(pcm.size()), 4);
    return b + pcm;
}

// True only when the whole array was written into the truncated file.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A track chunk: its tag, the events' length as 4 big-endian bytes, then the events.
QByteArray track(const QByteArray& events) {
    QByteArray t("MTrk");
    putBe(t, quint32(events.size()), 4);
    return t + events;
}

} // namespace

QString writeWav(const QString& path, int milliseconds, int frequency) {
    // For example, 500 ms gives 22050 frames.
    const QByteArray pcm = sinePcm(qint64(milliseconds) * 44100 / 1000, frequency);
    return writeFile(path, wavBytes(pcm)) ? path : QString();
}

// Equal temperament, 12 notes an octave: note 81 gives 880 Hz and note 57 gives 220 Hz.
double noteFrequency(int note) {
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

const std::vector<int>& distinctNotes() {
    static const std::vector<int> notes{72, 75, 78, 81, 85, 89, 92, 95, 98};
    return notes;
}

std::vector<double> noteFrequencies(const std::vector<int>& notes) {
    std::vector<double> f;
    for (int n : notes)
        f.push_back(noteFrequency(n));
    return f;
}

QString writeTones(const QString& path, const std::vector<int>& notes, int millisecondsEach) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == "mid") {
        // One flute (nearly a sine) note after another at 120 bpm, 480 ticks a beat.
        const quint32 ticks = quint32(millisecondsEach) * 960 / 1000;
        QByteArray events;
        putVarLen(events, 0);
        events += QByteArray::fromHex("c049");
        for (int n : notes) {
            putVarLen(events, 0);
            // Note on at velocity 100, then a note off after ticks, each on channel 0.
            events += char(0x90);
            events += char(n);
            events += char(100);
            putVarLen(events, ticks);
            events += char(0x80);
            events += char(n);
            events += char(0);
        }
        putVarLen(events, 0);
        events += QByteArray::fromHex("ff2f00");
        // Header: length 6, format 0, one track.
        QByteArray b("MThd");
        putBe(b, 6, 4);
        putBe(b, 0, 2);
        putBe(b, 1, 2);
        putBe(b, 480, 2);
        return writeFile(path, b + track(events)) ? path : QString();
    }
    // Every other suffix concatenates the notes' tones as PCM first.
    QByteArray pcm;
    for (int n : notes)
        pcm += sinePcm(qint64(millisecondsEach) * 44100 / 1000, noteFrequency(n));
    // For MP3 or AVI the WAV is a temporary source beside the target, removed after ffmpeg runs
    // whether or not it succeeded.
    const QString wav = suffix == "wav" ? path : path + ".source.wav";
    if (!writeFile(wav, wavBytes(pcm)))
        return {};
    if (wav == path)
        return path;
    QStringList args{"-v", "error", "-y", "-i", wav};
    if (suffix == "mp3")
        args << "-c:a"
             << "libmp3lame"
             << "-b:a"
             << "128k";
    else if (suffix == "avi")
        args << "-f"
             << "lavfi"
             << "-i"
             << "testsrc=s=160x120:r=25"
             << "-shortest"
             << "-c:v"
             << "mpeg4"
             << "-c:a"
             << "pcm_s16le";
    else
        return {};
    args << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    const bool ok =
        p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    QFile::remove(wav);
    return ok && QFileInfo(path).size() > 0 ? path : QString();
}

QByteArray midiBytes() {
    QByteArray tempo;
    putVarLen(tempo, 0);
    tempo += QByteArray::fromHex("ff510307a120"); // 500000 us per beat
    // 1920 ticks is 4 beats, or 2 s at 120 bpm. The 480 ticks after the change are 1 s at 60 bpm,
    // so the total is 3000 ms.
    putVarLen(tempo, 1920);
    tempo += QByteArray::fromHex("ff51030f4240"); // 1000000 us per beat
    putVarLen(tempo, 480);
    tempo += QByteArray::fromHex("ff2f00");

    QByteArray notes;
    putVarLen(notes, 0);
    notes += QByteArray::fromHex("c000");
    // 5 notes of 400 ticks with 80-tick gaps, then a final 80: 2400 ticks, so both tracks end at
    // the same tick.
    for (int i = 0; i < 5; ++i) {
        putVarLen(notes, i == 0 ? 0 : 80);
        notes += QByteArray::fromHex("903c64");
        putVarLen(notes, 400);
        notes += QByteArray::fromHex("803c40");
    }
    putVarLen(notes, 80);
    notes += QByteArray::fromHex("ff2f00");

    QByteArray b("MThd");
    putBe(b, 6, 4);
    putBe(b, 1, 2);   // format
    putBe(b, 2, 2);   // tracks
    putBe(b, 480, 2); // ticks per beat
    return b + track(tempo) + track(notes);
}

QString writeMidi(const QString& path) {
    return writeFile(path, midiBytes()) ? path : QString();
}

QString writeRmi(const QString& path) {
    const QByteArray smf = midiBytes();
    QByteArray data("data");
    putLe(data, quint32(smf.size()), 4);
    data += smf;
    // RIFF chunks are kept at even lengths, so an odd song gets one pad byte that its size field
    // leaves out.
    if (smf.size() & 1)
        data.append('\0');
    QByteArray b("RIFF");
    // The RIFF size counts "RMID" plus the whole data chunk.
    putLe(b, quint32(4 + data.size()), 4);
    b += "RMID" + data;
    return writeFile(path, b) ? path : QString();
}

bool haveFfmpeg() {
    return !QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty();
}

QString encodeWithFfmpeg(const QString& path, int seconds, int audioKbps) {
    if (!haveFfmpeg())
        return {};
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString d = QString::number(seconds);
    QStringList args{
        "-v", "error", "-y", "-f", "lavfi", "-i", "sine=f=440:sample_rate=44100:d=" + d};
    const QString bitrate = QString::number(audioKbps) + "k";
    if (suffix == "mp3") {
        args << "-c:a"
             << "libmp3lame"
             << "-b:a" << bitrate;
    } else if (suffix == "wma") {
        args << "-c:a"
             << "wmav2"
             << "-b:a" << bitrate;
    } else {
        // Video formats add a second lavfi input, a 160x120 test picture at 25 frames a second. An
        // unknown suffix returns empty without running ffmpeg.
        args << "-f"
             << "lavfi"
             << "-i"
             << "testsrc=s=160x120:r=25:d=" + d;
        if (suffix == "wmv")
            args << "-c:v"
                 << "wmv2"
                 << "-c:a"
                 << "wmav2";
        else if (suffix == "avi")
            args << "-c:v"
                 << "mpeg4"
                 << "-c:a"
                 << "pcm_s16le";
        else if (suffix == "mpg" || suffix == "mpeg")
            args << "-c:v"
                 << "mpeg1video"
                 << "-c:a"
                 << "mp2"
                 << "-f"
                 << "mpeg";
        else
            return {};
        // -shortest ends the output with the shorter of the two streams.
        args << "-shortest";
    }
    args << path;
    QProcess p;
    p.start(QStringLiteral("ffmpeg"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QFileInfo(path).size() > 0 ? path : QString();
}

CdImage writeCdImage(const QString& folder, const std::vector<int>& trackFrames) {
    constexpr int kSectorBytes = 2352; // 1/75 s of 16-bit stereo 44.1 kHz
    CdImage image;
    image.bin = QDir(folder).filePath(QStringLiteral("disc.bin"));
    image.cue = QDir(folder).filePath(QStringLiteral("disc.cue"));
    QByteArray bin;
    QString cue = QStringLiteral("FILE \"disc.bin\" BINARY\n");
    // frame counts 1/75 s sectors from the start of the disc.
    int frame = 0;
    for (size_t i = 0; i < trackFrames.size(); ++i) {
        image.starts.push_back(frame);
        // Minutes:seconds:frames at 4500 frames a minute. For example, frame 4800 gives 01:04:00.
        cue += QStringLiteral("  TRACK %1 AUDIO\n    INDEX 01 %2:%3:%4\n")
                   .arg(i + 1, 2, 10, QLatin1Char('0'))
                   .arg(frame / 4500, 2, 10, QLatin1Char('0'))
                   .arg(frame / 75 % 60, 2, 10, QLatin1Char('0'))
                   .arg(frame % 75, 2, 10, QLatin1Char('0'));
        // One sector holds 588 stereo frames. Track 1 is 330 Hz, track 2 is 440 Hz, and each later
        // track is 110 Hz higher.
        bin += sinePcm(qint64(trackFrames[i]) * kSectorBytes / 4, 330 + 110 * int(i));
        frame += trackFrames[i];
    }
    // The end frame is added after the starts, so starts has one more entry than there are tracks.
    // Empty input gives {0} and an empty bin.
    image.starts.push_back(frame);
    // On a failed write the image is returned empty: no paths and no starts.
    if (!writeFile(image.bin, bin) || !writeFile(image.cue, cue.toUtf8()))
        return {};
    return image;
}

} // namespace qarn::test
