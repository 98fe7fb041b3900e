// Whether the sound server answers, watched from a libpulse thread of its own, so that the engine
// opens its output only on a server that answers and opens it again when a server comes back.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

struct pa_threaded_mainloop;
struct pa_context;
class QFileSystemWatcher;

namespace qarn::playback {

class SoundServerWatch : public QObject {
    Q_OBJECT
public:
    enum class State {
        Unknown,    // first connection under way
        Ready,      // connected: the server answers
        Absent,     // nothing listens; opening an output fails at once
        Unanswered, // a server takes connections but does not answer (stopped, hung)
    };

    explicit SoundServerWatch(QObject* parent = nullptr);
    // Stops the libpulse thread; nothing is told after it.
    ~SoundServerWatch() override;

    State state() const { return m_state.load(); }
    // The server that answers last is PipeWire's Pulse server.
    bool isPipeWire() const { return m_pipeWire.load(); }
    // Waits at most timeoutMs for the first connection's outcome; the state then.
    State waitForVerdict(int timeoutMs);

signals:
    // On the creating thread, each time the state changes.
    void stateChanged(qarn::playback::SoundServerWatch::State state);

private:
    static void onContextState(pa_context* context, void* self);
    void connectContext(bool waitForServer); // on the libpulse thread, or with its lock held
    void setState(State state);
    void watchSocketFolder();
    void retryFromFolderChange();

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
    std::atomic<State> m_state{State::Unknown};
    std::atomic<bool> m_pipeWire{false};
    std::mutex m_verdictMutex;
    std::condition_variable m_verdict;
    QFileSystemWatcher* m_folders = nullptr; // only without a session bus
};

} // namespace qarn::playback
