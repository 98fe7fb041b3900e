// Media made at test time: WAV, MIDI and BIN/CUE written here, the rest encoded by ffmpeg.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace qarn::test {

// 16-bit stereo 44.1 kHz sine.
QString writeWav(const QString& path, int milliseconds, int frequency = 440);

// Notes played one after another, each millisecondsEach long: sine tones at the notes'
// frequencies in a WAV, or encoded by ffmpeg into an MP3 or an AVI (with a test picture); a flute
// playing them in a MIDI file (.mid). Empty on failure.
QString writeTones(const QString& path, const std::vector<int>& notes, int millisecondsEach);
// The frequency of a MIDI note number, in hertz (69 is 440 Hz).
double noteFrequency(int note);
// Notes no two of which are a whole harmonic apart (an octave, a twelfth, two octaves), so a
// tone's overtones are never taken for another of them; and their frequencies.
const std::vector<int>& distinctNotes();
std::vector<double> noteFrequencies(const std::vector<int>& notes);

// A two-track MIDI file: 2 s at 120 bpm, then a change to 60 bpm for one more beat.
constexpr qint64 kMidiLengthMs = 3000;
QByteArray midiBytes();
QString writeMidi(const QString& path);
// The same song in a RIFF "RMID" wrapper.
QString writeRmi(const QString& path);

// Encodes `seconds` of sine (and a test picture for video formats) into the format named by
// the suffix of path: mp3, wma, wmv, avi, mpg. Empty when ffmpeg is missing or fails.
QString encodeWithFfmpeg(const QString& path, int seconds, int audioKbps = 128);
bool haveFfmpeg();

// An audio CD image: one track per entry of trackFrames (1/75 s each), a different tone each.
struct CdImage {
    QString cue;
    QString bin;
    std::vector<int> starts; // start frame of each track, then the end
};
CdImage writeCdImage(const QString& folder, const std::vector<int>& trackFrames);

} // namespace qarn::test
