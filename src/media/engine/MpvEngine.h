// One libmpv player core driven from the UI thread. Commands and settings are sent without
// waiting, and replies are waited for with a bound: a core held up by a sound server must not
// stop the window. The time is read on a thread of its own (see heardPos).
#pragma once

#include "media/engine/MidiStream.h"
#include "media/engine/SoundServerWatch.h"
#include "media/engine/TimeReader.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

struct mpv_handle;
struct mpv_event;
struct mpv_node;

namespace qarn::playback {

// Per-file options of a load, as name and value.
using FileOptions = std::vector<std::pair<QByteArray, QByteArray>>;

// libmpv's loadfile command (flag "replace" or "append") with its arguments named. Returns
// mpv_command_node's result; on success *result holds the reply and must be freed with
// mpv_free_node_contents. With asyncReply, the command is only sent: its reply comes as an
// event with that id, and result is left alone.
int loadFile(mpv_handle* mpv, const QByteArray& url, const FileOptions& options, mpv_node* result,
             const char* flag = "replace", quint64 asyncReply = 0);

class MpvEngine : public QObject {
    Q_OBJECT
public:
    // Creates and starts the core; isValid() tells whether that worked.
    MpvEngine(bool nullOutputs, QObject* parent = nullptr);
    ~MpvEngine() override;

    bool isValid() const { return m_mpv != nullptr; }
    MidiProtocol& midi() { return *m_midi; }

    // What the core did without being asked, told from the event loop, never from inside one of
    // the calls below: the video window was closed (playback is paused), or the file was
    // unloaded (an error in it, a stop that is not ours, the end of the core). Only what still
    // holds when it is told is told.
    enum class Incident { WindowClosed, Unloaded };
    void setIncidentHandler(std::function<void(Incident)> handler) {
        m_onIncident = std::move(handler);
    }
    // Tests: runs a command as the core's own input would, e.g. "keypress CLOSE_WIN".
    void command(const QStringList& args);

    // Replaces what is loaded by url (paused) and waits until it is loaded or failed.
    // Returns an empty text on success, else the reason.
    QString load(const QByteArray& url, const FileOptions& fileOptions, int timeoutMs);
    void unload();
    bool isLoaded() const { return m_loadedEntry != 0; }
    // The playlist entry the core plays now (0: none); it changes when the core moves on to what
    // was queued.
    qint64 currentEntry() const { return m_loadedEntry; }

    // Appends url to follow what is loaded without a gap; replaces what was queued before.
    // Returns the entry's id, or 0 with the reason in *error.
    qint64 queue(const QByteArray& url, const FileOptions& fileOptions, QString* error);
    void unqueue();
    // Once the queued entry is heard: the end of the current one is again its last sample heard.
    void endGapless();
    qint64 queuedEntry() const { return m_queuedEntry; }
    // Moved on to the queued entry, whose playback has not started yet: its time means nothing.
    bool startingQueued() const { return m_gaplessStart; }
    // The entry whose unload was last told as an incident.
    qint64 unloadedEntry() const { return m_unloadedEntry; }
    // The length of the entry the core left for the queued one, as last reported.
    double previousDuration() const { return m_previousDuration; }
    // Back to the start of what is loaded, paused and with its video, as its load left it.
    void rewind();

    void setOption(const char* name, const QByteArray& value);
    void setPaused(bool paused);
    // Removes the video, and with it its window, until the next unpause or load.
    void dropVideo();
    // Seeks exactly and waits until playback has restarted there.
    void seek(double seconds);

    // Seconds, 0 when unknown; the last known while the core is held up.
    double timePos() const;
    // Seconds heard of the current entry; negative while the end of the entry before it is still
    // being played. False when the core does not know yet (a file being started) or does not
    // answer at once (held up on its sound output).
    bool heardPos(double* seconds) const;
    // The core has kept a reading of its time waiting (see TimeReader): waits for it are cut
    // short until it answers again.
    bool heldUp() const { return m_clock && m_clock->heldUp(); }
    // The sound output the core has open ("pulse", "alsa", "null"), empty when none.
    QByteArray currentOutput() const { return m_currentOutput; }
    // As last reported by the core (events are drained on the UI thread).
    double duration() const { return isLoaded() ? m_duration : 0; } // seconds, 0 when unknown
    bool eofReached() const { return isLoaded() && m_eof; }

private:
    static constexpr int kNoReply = -1000; // not one of libmpv's error codes
    static void wakeup(void* self);
    void drain();
    void handle(const mpv_event& event);
    bool waitFor(const std::function<bool()>& done, int timeoutMs);
    // Waits at most timeoutMs for the reply to request id: its error code, or kNoReply. A
    // loadfile's playlist entry is then in m_replyEntry.
    int awaitReply(quint64 id, int timeoutMs);
    // Sends a command and waits for its reply as awaitReply() does.
    int call(const char** args, int timeoutMs);
    // Sends without waiting; the reply is not looked at.
    void post(const char** args);
    void postProperty(const char* name, const char* value);
    // Asks for the end flag and the length again; the answers replace what was last told.
    void requestFacts();
    bool waitForFacts(int timeoutMs);
    void useOutputs();
    void onServerState(SoundServerWatch::State state);
    void terminate();
    void restoreVideo();
    void report();
    // What was asked of the core, or what it did, may make its time jump.
    void timeMayJump();

    // Shared with the core's end: streams may still run until the core is destroyed.
    std::shared_ptr<MidiProtocol> m_midi;
    mpv_handle* m_mpv = nullptr;
    std::unique_ptr<TimeReader> m_clock;
    mutable double m_lastTime = 0; // the last time read, given while the core is held up
    // The time as the core last told it unasked, and whether that telling is up to date: it is
    // not from a request or a jump of the core's until the answer to a question asked after it.
    double m_toldTime = 0;
    bool m_toldKnown = false;
    bool m_toldCurrent = false;
    int m_timeQuestions = 0;
    mutable std::chrono::steady_clock::time_point m_lastRead;
    // The last reading since the last jump: a telling or an answer still on its way is older.
    mutable double m_readSinceJump = std::numeric_limits<double>::lowest();
    std::unique_ptr<SoundServerWatch> m_server; // none with null outputs
    QByteArray m_outputs;                       // the output list last given to the core
    QByteArray m_currentOutput;
    SoundServerWatch::State m_serverState = SoundServerWatch::State::Unknown;
    quint64 m_nextRequest;
    quint64 m_awaited = 0; // the request call() waits for
    bool m_replied = false;
    int m_replyError = 0;
    qint64 m_replyEntry = 0;
    int m_factsPending = 0;
    std::atomic<bool> m_drainPosted{false};
    qint64 m_loadingEntry = 0;
    qint64 m_loadedEntry = 0;
    qint64 m_startedEntry = 0;
    qint64 m_fileLoadedEntry = 0;
    qint64 m_endingEntry = 0; // unloaded on our request, its end not yet seen
    qint64 m_queuedEntry = 0;
    qint64 m_unloadedEntry = 0;
    bool m_gaplessStart = false; // moved on to the queued entry, its playback not yet started
    double m_previousDuration = 0;
    int m_loadError = 0;
    bool m_loadDone = false;
    bool m_seekStarted = false;
    bool m_seekDone = false;
    bool m_eof = false;
    double m_duration = 0;
    bool m_videoDropped = false;
    bool m_windowClosed = false; // incidents not yet told
    bool m_unloaded = false;
    std::function<void(Incident)> m_onIncident;
};

} // namespace qarn::playback
