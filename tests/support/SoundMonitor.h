// What a listener hears: a null sink of its own on the session's sound server, its monitor
// recorded, and the recording told apart by tone.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QString>

#include <vector>

namespace qarn::test {

class SinkRecorder {
public:
    static constexpr int kRate = 8000; // mono, 16-bit

    SinkRecorder() = default;
    ~SinkRecorder();
    SinkRecorder(const SinkRecorder&) = delete;
    SinkRecorder& operator=(const SinkRecorder&) = delete;

    // The sound server to use: the environment of pactl and parec (the session's by default).
    void setEnvironment(const QProcessEnvironment& env) { m_env = env; }
    // Makes a null sink called name and records its monitor from the first sample the server
    // delivers; false with errorString() when the server or parec does not answer.
    bool start(const QString& name);
    // Records an existing sink's monitor, as start() does, without making a sink.
    bool record(const QString& sink);
    void stop();
    QString errorString() const { return m_error; }
    // For a player's environment (PULSE_SINK): its streams then play into this sink only.
    QString sinkName() const { return m_sink; }

    // Everything recorded so far.
    const std::vector<qint16>& samples();
    // When the first sample recorded was played, on the monotonic clock of
    // QElapsedTimer::msecsSinceReference(), within the monitor's latency.
    qint64 firstSampleClockMs() const { return m_firstSampleClockMs; }
    // Milliseconds recorded so far, as counted in samples.
    qint64 recordedMs() { return qint64(samples().size()) * 1000 / kRate; }

private:
    QProcess m_parec;
    QProcessEnvironment m_env = QProcessEnvironment::systemEnvironment();
    QString m_sink;
    QString m_module;
    QString m_error;
    QByteArray m_pending;
    std::vector<qint16> m_samples;
    qint64 m_firstSampleClockMs = 0;
};

// The tone of each window of windowMs: the index of the strongest of frequencies, or -1 where
// the window is quieter than silenceRms.
std::vector<int> classifyWindows(const std::vector<qint16>& samples, int rate, int windowMs,
                                 const std::vector<double>& frequencies, double silenceRms = 400);

// Consecutive windows of one tone (-1: silence) with their length.
struct ToneRun {
    int tone = -1;
    int ms = 0;
    int startMs = 0;
};
// Runs shorter than minMs (the blur where one tone turns into the next) are merged into the run
// before them.
std::vector<ToneRun> toneRuns(const std::vector<int>& windows, int windowMs, int minMs = 0);

// The longest silence, in ms, between the first sound and the last, found with windowMs windows.
int longestInnerSilenceMs(const std::vector<qint16>& samples, int rate, int windowMs,
                          double silenceRms = 400);

} // namespace qarn::test
