// Recording a null sink's monitor with parec and telling tones apart with the Goertzel filter.
#include "SoundMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>

#include <cmath>

namespace qarn::test {

namespace {

// Empty output stands for any failure: a timeout after 10 s, a crash or a nonzero exit. Callers
// test isEmpty() only.
QString runPactl(const QStringList& args, const QProcessEnvironment& env) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pactl"), args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

double rms(const qint16* s, int n) {
    double sum = 0;
    for (int i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    return std::sqrt(sum / n);
}

// The Goertzel recurrence gives the squared magnitude of one frequency in the window without a
// full transform. With 1000 Hz at 8000 Hz, c = 2cos(pi/4) ≈ 1.414.
double goertzelPower(const qint16* s, int n, double frequency, int rate) {
    const double c = 2 * std::cos(2 * M_PI * frequency / rate);
    double s1 = 0, s2 = 0;
    for (int i = 0; i < n; ++i) {
        const double s0 = s[i] + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

} // namespace

SinkRecorder::~SinkRecorder() {
    stop();
}

bool SinkRecorder::start(const QString& name) {
    m_module = runPactl({"load-module", "module-null-sink", "sink_name=" + name,
                         "sink_properties=device.description=" + name},
                        m_env);
    if (m_module.isEmpty()) {
        m_error = QStringLiteral("the sound server made no null sink");
        return false;
    }
    return record(name);
}

bool SinkRecorder::record(const QString& name) {
    m_sink = name;
    // Pending bytes and earlier samples are cleared, so each recording starts empty. parec
    // delivers mono signed 16-bit little-endian at kRate, two bytes per sample.
    m_pending.clear();
    m_samples.clear();
    m_parec.setProcessEnvironment(m_env);
    m_parec.setProgram(QStringLiteral("parec"));
    m_parec.setArguments({"-d", name + ".monitor", "--raw", "--format=s16le",
                          "--rate=" + QString::number(kRate), "--channels=1", "--latency-msec=20"});
    m_parec.start();
    if (!m_parec.waitForStarted(10000)) {
        m_error = QStringLiteral("parec did not start");
        return false;
    }
    // Recording counts from the first sample delivered.
    const QDeadlineTimer deadline(20000);
    while (m_pending.isEmpty() && !deadline.hasExpired() && m_parec.state() == QProcess::Running) {
        if (m_parec.waitForReadyRead(500))
            m_pending += m_parec.readAllStandardOutput();
    }
    if (m_pending.isEmpty()) {
        m_error = QStringLiteral("the sink's monitor gave no sound");
        return false;
    }
    QElapsedTimer now;
    now.start();
    // The first sample is dated back by what was already buffered. For example, 320 bytes are 160
    // samples, and 160 * 1000 / 8000 = 20 ms before now.
    m_firstSampleClockMs = now.msecsSinceReference() - m_pending.size() / 2 * 1000 / kRate;
    return true;
}

void SinkRecorder::stop() {
    if (m_parec.state() != QProcess::NotRunning) {
        m_parec.kill();
        m_parec.waitForFinished(5000);
    }
    // Only a sink made by start() has a module number; a sink recorded through record() is left
    // loaded.
    if (!m_module.isEmpty())
        runPactl({"unload-module", m_module}, m_env);
    m_module.clear();
}

const std::vector<qint16>& SinkRecorder::samples() {
    if (m_parec.state() == QProcess::Running)
        m_pending += m_parec.readAllStandardOutput();
    // Only whole samples are decoded, low byte first. An odd trailing byte stays pending for the
    // next call.
    const qsizetype whole = m_pending.size() / 2 * 2;
    for (qsizetype i = 0; i < whole; i += 2)
        m_samples.push_back(qint16(quint8(m_pending[i]) | (quint8(m_pending[i + 1]) << 8)));
    m_pending.remove(0, whole);
    return m_samples;
}

std::vector<int> classifyWindows(const std::vector<qint16>& samples, int rate, int windowMs,
                                 const std::vector<double>& frequencies, double silenceRms) {
    // Samples per window: 8000 Hz and 20 ms give 160. A trailing part shorter than one window is
    // not classified.
    const int n = rate * windowMs / 1000;
    std::vector<int> out;
    for (size_t at = 0; at + size_t(n) <= samples.size(); at += size_t(n)) {
        const qint16* w = samples.data() + at;
        if (rms(w, n) < silenceRms) {
            out.push_back(-1);
            continue;
        }
        int best = -1;
        double bestPower = -1;
        for (size_t k = 0; k < frequencies.size(); ++k) {
            const double p = goertzelPower(w, n, frequencies[k], rate);
            // Strictly greater, so a tie keeps the earlier frequency.
            if (p > bestPower) {
                bestPower = p;
                best = int(k);
            }
        }
        out.push_back(best);
    }
    return out;
}

std::vector<ToneRun> toneRuns(const std::vector<int>& windows, int windowMs, int minMs) {
    std::vector<ToneRun> raw;
    for (size_t i = 0; i < windows.size(); ++i) {
        // First pass: equal neighbouring windows join into one run, whose start time comes from
        // its first window's index.
        if (!raw.empty() && raw.back().tone == windows[i])
            raw.back().ms += windowMs;
        else
            raw.push_back({windows[i], windowMs, int(i) * windowMs});
    }
    std::vector<ToneRun> runs;
    for (const ToneRun& r : raw) {
        // Second pass: a run shorter than minMs, or one whose tone equals the merged run before
        // it, is folded into that run. Windows 0,0,1,0,0 at 10 ms with minMs 20 give one run of
        // tone 0 lasting 50 ms. The first run is kept however short it is.
        if (!runs.empty() && (r.ms < minMs || r.tone == runs.back().tone)) {
            runs.back().ms += r.ms;
            continue;
        }
        runs.push_back(r);
    }
    return runs;
}

int longestInnerSilenceMs(const std::vector<qint16>& samples, int rate, int windowMs,
                          double silenceRms) {
    // One frequency is enough here: any window that is not silent gets index 0, so only sound
    // versus silence counts.
    const std::vector<int> w = classifyWindows(samples, rate, windowMs, {1000.0}, silenceRms);
    int first = -1, last = -1;
    for (int i = 0; i < int(w.size()); ++i) {
        if (w[size_t(i)] >= 0) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    int longest = 0, run = 0;
    // Only silences between the first and last sounding window count: windows -1,0,-1,-1,0,-1 give
    // 2 windows. With no sound at all the loop does not run and the result is 0.
    for (int i = first; first >= 0 && i <= last; ++i) {
        run = w[size_t(i)] < 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest * windowMs;
}

} // namespace qarn::test
