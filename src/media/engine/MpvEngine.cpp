// One libmpv player core: options, event draining on the UI thread, synchronous operations.
#include "media/engine/MpvEngine.h"

#include "core/display/DisplayChoice.h"

#include <QElapsedTimer>
#include <QTimer>

#include <mpv/client.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <future>
#include <limits>
#include <thread>
#include <utility>

namespace qarn::playback {

namespace {

// Ids of observed properties and of requests whose replies are looked at.
enum : quint64 {
    kEofReached = 1,
    kDuration,
    kCurrentOutput,
    kEofFact,
    kDurationFact,
    kTime,
    kTimeFact,
    kIgnored,
    kFirstRequest = 100,
};
constexpr int kSeekTimeoutMs = 5000;
constexpr int kUnloadTimeoutMs = 3000;
// A command the core answers at once when it is not stuck (on a sound server, say).
constexpr int kCommandTimeoutMs = 1000;
constexpr int kFactsTimeoutMs = 1000;
// Long enough for a core held up by a display connection; short enough for an exit in time.
constexpr std::chrono::milliseconds kTerminateTimeout{1500};
// PipeWire just come back: its session manager (wireplumber) links a new stream only once it is
// up itself, which may be a little after the Pulse server answers.
constexpr int kPipeWireReopenDelayMs = 300;
// How long the first load waits for the server's first answer: only a server that does not
// answer (stopped, hung) makes it wait this long, once.
constexpr int kServerVerdictMs = 250;
constexpr char kServerOutputs[] = "pulse,alsa";
// A core that is not stuck tells its time within microseconds, a busy one (a video drawn in a
// sanitizer build) within a tick; one held up on its sound output (a server that stopped
// answering) only after the server's own timeouts, half a minute each. It is waited for once.
constexpr std::chrono::milliseconds kTimeReadWait{250};
// While the time the core tells is up to date it is still read this often: a reading left
// unanswered is how a core held up is found.
constexpr std::chrono::milliseconds kTimeReadEvery{1000};
// What any other wait on a held-up core is cut to.
constexpr int kHeldUpWaitMs = 100;
constexpr char kWindowClosedMessage[] = "qarn-window-closed";

void setOpt(mpv_handle* mpv, const char* name, const char* value) {
    mpv_set_option_string(mpv, name, value);
}

// libmpv only reads the nodes passed in, despite their non-const strings.
mpv_node textNode(const char* text) {
    mpv_node n{};
    n.format = MPV_FORMAT_STRING;
    n.u.string = const_cast<char*>(text);
    return n;
}

} // namespace

// By position, libmpv 0.38 reads an insertion index where 0.35-0.37 read the options, so names
// are used; from 0.35 on, "options" is a key/value list, which the client API takes as a map
// of strings.
int loadFile(mpv_handle* mpv, const QByteArray& url, const FileOptions& options, mpv_node* result,
             const char* flag, quint64 asyncReply) {
    std::vector<char*> optionKeys;
    std::vector<mpv_node> optionValues;
    for (const auto& [name, value] : options) {
        optionKeys.push_back(const_cast<char*>(name.constData()));
        optionValues.push_back(textNode(value.constData()));
    }
    mpv_node_list optionList{int(options.size()), optionValues.data(), optionKeys.data()};
    mpv_node optionNode{};
    optionNode.format = MPV_FORMAT_NODE_MAP;
    optionNode.u.list = &optionList;

    char* keys[] = {const_cast<char*>("name"), const_cast<char*>("url"), const_cast<char*>("flags"),
                    const_cast<char*>("options")};
    mpv_node values[] = {textNode("loadfile"), textNode(url.constData()), textNode(flag),
                         optionNode};
    mpv_node_list argList{4, values, keys};
    mpv_node args{};
    args.format = MPV_FORMAT_NODE_MAP;
    args.u.list = &argList;
    if (asyncReply != 0)
        return mpv_command_node_async(mpv, asyncReply, &args);
    return mpv_command_node(mpv, &args, result);
}

MpvEngine::MpvEngine(bool nullOutputs, QObject* parent)
    : QObject(parent), m_midi(std::make_shared<MidiProtocol>()), m_nextRequest(kFirstRequest) {
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    m_mpv = mpv_create();
    if (!m_mpv)
        return;
    // Paused after every load; keep the file at its end instead of unloading it.
    setOpt(m_mpv, "pause", "yes");
    // Kept open only when nothing is queued after it: a queued entry follows without a gap.
    setOpt(m_mpv, "keep-open", "yes");
    // The queued entry is opened ahead, so a slow start does not become silence.
    setOpt(m_mpv, "prefetch-playlist", "yes");
    // With gapless output the core counts a file as ended once the output has taken its last
    // sample, not once it has played it; only a queued entry may follow that early.
    setOpt(m_mpv, "gapless-audio", "no");
    setOpt(m_mpv, "idle", "yes");
    setOpt(m_mpv, "terminal", "no");
    setOpt(m_mpv, "config", "no");
    setOpt(m_mpv, "resume-playback", "no");
    // No cover-art window for audio files, and none of the built-in scripts (each costs a thread).
    setOpt(m_mpv, "audio-display", "no");
    setOpt(m_mpv, "load-scripts", "no");
    setOpt(m_mpv, "ytdl", "no");
    setOpt(m_mpv, "osc", "no");
    setOpt(m_mpv, "load-stats-overlay", "no");
    setOpt(m_mpv, "load-osd-console", "no");
    setOpt(m_mpv, "load-auto-profiles", "no");
    setOpt(m_mpv, "input-default-bindings", "no");
    // A local file's packets are read on the core's thread when its decoder wants them: the
    // demuxer's own thread woke some 45 times a second to keep a second read ahead. A CD keeps
    // it (see CdSource::fileOptions).
    setOpt(m_mpv, "demuxer-thread", "no");
    setOpt(m_mpv, "audio-client-name", "Qarn player");
    setOpt(m_mpv, "title", "${filename} - Qarn player");
    if (nullOutputs) {
        setOpt(m_mpv, "vo", "null");
        setOpt(m_mpv, "ao", "null");
    } else {
        // A window of its own on the window system the player runs on.
        const VideoOutput video =
            videoOutput(qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
        if (!video.outputs.isEmpty()) {
            setOpt(m_mpv, "vo", video.outputs.constData());
            setOpt(m_mpv, "gpu-context", video.context.constData());
        }
        // Decoding stays on the processor (libmpv's default, made explicit): a hardware decoder
        // probe opens devices of its own.
        setOpt(m_mpv, "hwdec", "no");
        // The server is watched: output is opened there once it answers, and opened again when
        // it comes back (see useOutputs).
        m_server = std::make_unique<SoundServerWatch>();
        connect(m_server.get(), &SoundServerWatch::stateChanged, this, &MpvEngine::onServerState);
        m_outputs = "null";
        setOpt(m_mpv, "ao", m_outputs.constData());
        // A longer server-side buffer means fewer wakeups: 0.5 % of a core instead of 1.3 % for
        // an MP3. Pause and seek still act at once (the stream is corked or flushed).
        setOpt(m_mpv, "pulse-buffer", "500");
        // Without it an audio file fails to load when no sound output can be opened.
        setOpt(m_mpv, "audio-fallback-to-null", "yes");
    }
    if (mpv_initialize(m_mpv) < 0 || !m_midi->registerWith(m_mpv)) {
        mpv_terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return;
    }
    // Closing the video window stops in place instead of leaving a closed window playing; the
    // file stays open, so the player's own controls keep telling the truth.
    const QByteArray closeWin = QByteArray("script-message ") + kWindowClosedMessage;
    const char* bind[] = {"keybind", "CLOSE_WIN", closeWin.constData(), nullptr};
    mpv_command(m_mpv, bind);
    m_clock = std::make_unique<TimeReader>(m_mpv);
    // Observed rather than read: every read wakes the player core, and the tick reads often.
    // The time is told as it changes, some four times a second while playing; a reading on every
    // tick woke the core and two more threads ten times a second.
    mpv_observe_property(m_mpv, kTime, "time-pos", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, kEofReached, "eof-reached", MPV_FORMAT_FLAG);
    mpv_observe_property(m_mpv, kDuration, "duration", MPV_FORMAT_DOUBLE);
    mpv_observe_property(m_mpv, kCurrentOutput, "current-ao", MPV_FORMAT_STRING);
    mpv_set_wakeup_callback(m_mpv, &MpvEngine::wakeup, this);
}

// The server's outputs once it has answered, or once nothing listens there (they fail at once
// then, and a system without a server plays through ALSA). None while a server takes connections
// without answering, which would hold the core for a minute: output that fell back to nothing is
// reopened when the server answers (see onServerState).
void MpvEngine::useOutputs() {
    if (!m_mpv || !m_server)
        return;
    const auto state = m_server->state();
    const QByteArray outputs =
        state == SoundServerWatch::State::Ready || state == SoundServerWatch::State::Absent
            ? QByteArray(kServerOutputs)
            : QByteArray("null");
    if (outputs != m_outputs) {
        m_outputs = outputs;
        postProperty("ao", outputs.constData());
    }
}

void MpvEngine::onServerState(SoundServerWatch::State state) {
    const auto before = std::exchange(m_serverState, state);
    useOutputs();
    if (state != SoundServerWatch::State::Ready)
        return;
    // Output that fell back to nothing (the server went away, or was not answering) is opened
    // again where playback stands; the player's state does not change. At the first answer the
    // output may still be being opened on this server: only one that fell back is reopened.
    const bool returned = before != SoundServerWatch::State::Unknown;
    QTimer::singleShot(m_server->isPipeWire() ? kPipeWireReopenDelayMs : 0, this, [this, returned] {
        if (m_mpv && isLoaded() && m_server->state() == SoundServerWatch::State::Ready &&
            m_currentOutput != "pulse" && (returned || m_currentOutput == "null")) {
            const char* reload[] = {"ao-reload", nullptr};
            post(reload);
        }
    });
}

MpvEngine::~MpvEngine() {
    terminate();
}

void MpvEngine::terminate() {
    if (!m_mpv)
        return;
    // Cleared first so no wakeup can post to an object being destroyed.
    mpv_set_wakeup_callback(m_mpv, nullptr, nullptr);
    m_clock.reset(); // the core's end waits for its client
    // The core's end waits for all of its threads; one stuck (in a display connection, say) must
    // not keep the player from ending. Left behind, it keeps the MIDI streams it may still read.
    std::promise<void> ended;
    std::future<void> hasEnded = ended.get_future();
    std::thread ender([mpv = m_mpv, midi = m_midi, ended = std::move(ended)]() mutable {
        mpv_terminate_destroy(mpv);
        midi.reset(); // the engine's own reference is normally the last
        ended.set_value();
    });
    if (hasEnded.wait_for(kTerminateTimeout) == std::future_status::ready) {
        ender.join();
    } else {
        std::fprintf(stderr, "qarn-player: the media engine did not end in time; left behind\n");
        ender.detach();
    }
    m_mpv = nullptr;
    if (m_loadedEntry != 0) {
        m_unloadedEntry = m_loadedEntry;
        m_unloaded = true;
    }
    m_loadedEntry = m_loadingEntry = m_endingEntry = m_queuedEntry = 0;
    m_loadDone = true;
    m_toldCurrent = false;
    m_timeQuestions = 0;
}

void MpvEngine::wakeup(void* ctx) {
    // Called on an mpv thread: only post; one queued drain stands for any number of wakeups.
    auto* self = static_cast<MpvEngine*>(ctx);
    if (!self->m_drainPosted.exchange(true))
        QMetaObject::invokeMethod(self, &MpvEngine::drain, Qt::QueuedConnection);
}

void MpvEngine::drain() {
    m_drainPosted = false;
    while (m_mpv) {
        const mpv_event* e = mpv_wait_event(m_mpv, 0);
        if (e->event_id == MPV_EVENT_NONE)
            break;
        handle(*e);
    }
    // Every event posts a drain, so incidents met inside a wait are told here too.
    report();
}

void MpvEngine::report() {
    if (!m_onIncident || !(m_unloaded || m_windowClosed))
        return;
    const Incident incident = m_unloaded ? Incident::Unloaded : Incident::WindowClosed;
    m_unloaded = m_windowClosed = false;
    // The handler may end this engine: nothing here is touched after it.
    const auto handler = m_onIncident;
    handler(incident);
}

void MpvEngine::handle(const mpv_event& e) {
    switch (e.event_id) {
    case MPV_EVENT_START_FILE:
    case MPV_EVENT_FILE_LOADED:
    case MPV_EVENT_END_FILE:
    case MPV_EVENT_SEEK:
    case MPV_EVENT_PLAYBACK_RESTART:
        timeMayJump();
        break;
    default:
        break;
    }
    switch (e.event_id) {
    case MPV_EVENT_START_FILE:
        m_startedEntry = static_cast<const mpv_event_start_file*>(e.data)->playlist_entry_id;
        if (m_queuedEntry != 0 && m_startedEntry == m_queuedEntry) {
            // The core moved on to what was queued; its failure to load is told as an unload.
            m_loadedEntry = m_queuedEntry;
            m_queuedEntry = 0;
            m_eof = false;
            m_gaplessStart = true;
        }
        break;
    case MPV_EVENT_FILE_LOADED:
        m_fileLoadedEntry = m_startedEntry;
        if (m_loadedEntry != 0 && m_startedEntry == m_loadedEntry) {
            // Moved on to the queued entry. Its duration may equal the one before, which the
            // core then does not tell again.
            m_duration = 0;
            mpv_get_property_async(m_mpv, kDurationFact, "duration", MPV_FORMAT_DOUBLE);
        }
        if (m_loadingEntry != 0 && m_startedEntry == m_loadingEntry) {
            m_loadedEntry = m_loadingEntry;
            m_loadingEntry = 0;
            m_loadDone = true;
        }
        break;
    case MPV_EVENT_END_FILE: {
        // END_FILE of a file we replaced carries its own id and is ignored here.
        const auto* end = static_cast<const mpv_event_end_file*>(e.data);
        const qint64 id = end->playlist_entry_id;
        if (id == 0)
            break;
        if (id == m_endingEntry) {
            m_endingEntry = 0;
        } else if (id == m_loadingEntry) {
            m_loadError =
                end->reason == MPV_END_FILE_REASON_ERROR ? end->error : MPV_ERROR_LOADING_FAILED;
            m_loadingEntry = 0;
            m_loadDone = true;
        } else if (id == m_loadedEntry) {
            if (m_queuedEntry != 0 && end->reason == MPV_END_FILE_REASON_EOF) {
                // Played out, with the queued entry next: not an incident.
                m_previousDuration = m_duration;
                break;
            }
            m_unloadedEntry = m_loadedEntry;
            m_loadedEntry = 0;
            m_unloaded = true;
        } else if (id == m_queuedEntry) {
            m_queuedEntry = 0;
        }
        break;
    }
    case MPV_EVENT_CLIENT_MESSAGE: {
        const auto* msg = static_cast<const mpv_event_client_message*>(e.data);
        if (msg->num_args >= 1 && qstrcmp(msg->args[0], kWindowClosedMessage) == 0 && isLoaded()) {
            setPaused(true);
            m_windowClosed = true;
        }
        break;
    }
    case MPV_EVENT_SEEK:
        m_seekStarted = true;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_seekStarted)
            m_seekDone = true;
        if (std::exchange(m_gaplessStart, false)) {
            // The output went on with the entry moved on to; its own end counts when heard.
            endGapless();
            // The end of the entry before may have been told after this one started.
            requestFacts();
        }
        break;
    case MPV_EVENT_COMMAND_REPLY:
        if (e.reply_userdata != 0 && e.reply_userdata == m_awaited) {
            m_replied = true;
            m_replyError = e.error;
            m_replyEntry = 0;
            const mpv_node& result = static_cast<const mpv_event_command*>(e.data)->result;
            if (e.error >= 0 && result.format == MPV_FORMAT_NODE_MAP) {
                for (int i = 0; i < result.u.list->num; ++i) {
                    if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0)
                        m_replyEntry = result.u.list->values[i].u.int64;
                }
            }
        }
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        if (e.reply_userdata == kTimeFact) {
            // Every telling after this answer is up to date.
            const auto* p = static_cast<const mpv_event_property*>(e.data);
            m_toldKnown = e.error >= 0 && p->format == MPV_FORMAT_DOUBLE;
            m_toldTime = m_toldKnown ? *static_cast<const double*>(p->data) : 0;
            m_toldCurrent = --m_timeQuestions == 0;
            break;
        }
        if (e.reply_userdata != kEofFact && e.reply_userdata != kDurationFact)
            break;
        m_factsPending = qMax(m_factsPending - 1, 0);
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        if (e.reply_userdata == kEofFact && !m_gaplessStart)
            m_eof = e.error >= 0 && p->format == MPV_FORMAT_FLAG &&
                    *static_cast<const int*>(p->data) != 0;
        else if (e.reply_userdata == kDurationFact && e.error >= 0 &&
                 p->format == MPV_FORMAT_DOUBLE)
            m_duration = *static_cast<const double*>(p->data);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* p = static_cast<const mpv_event_property*>(e.data);
        if (e.reply_userdata == kTime) {
            m_toldKnown = p->format == MPV_FORMAT_DOUBLE;
            m_toldTime = m_toldKnown ? *static_cast<const double*>(p->data) : 0;
        } else if (e.reply_userdata == kEofReached && !m_gaplessStart) {
            m_eof = p->format == MPV_FORMAT_FLAG && *static_cast<const int*>(p->data) != 0;
        } else if (e.reply_userdata == kDuration) {
            m_duration = p->format == MPV_FORMAT_DOUBLE ? *static_cast<const double*>(p->data) : 0;
        } else if (e.reply_userdata == kCurrentOutput) {
            m_currentOutput = p->format == MPV_FORMAT_STRING
                                  ? QByteArray(*static_cast<char* const*>(p->data))
                                  : QByteArray();
        }
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        terminate();
        break;
    default:
        break;
    }
}

bool MpvEngine::waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (m_mpv && !done()) {
        const qint64 left =
            (heldUp() ? qMin(timeoutMs, kHeldUpWaitMs) : timeoutMs) - clock.elapsed();
        if (left <= 0)
            break;
        const mpv_event* e = mpv_wait_event(m_mpv, double(left) / 1000.0);
        if (e->event_id != MPV_EVENT_NONE)
            handle(*e);
    }
    return done();
}

int MpvEngine::awaitReply(quint64 id, int timeoutMs) {
    m_awaited = id;
    m_replied = false;
    waitFor([this] { return m_replied; }, timeoutMs);
    m_awaited = 0;
    return m_replied ? m_replyError : kNoReply;
}

int MpvEngine::call(const char** args, int timeoutMs) {
    if (!m_mpv)
        return MPV_ERROR_UNINITIALIZED;
    const quint64 id = m_nextRequest++;
    const int rc = mpv_command_async(m_mpv, id, args);
    timeMayJump();
    return rc < 0 ? rc : awaitReply(id, timeoutMs);
}

void MpvEngine::post(const char** args) {
    if (!m_mpv)
        return;
    mpv_command_async(m_mpv, kIgnored, args);
    timeMayJump();
}

void MpvEngine::postProperty(const char* name, const char* value) {
    if (!m_mpv)
        return;
    char* text = const_cast<char*>(value); // only read
    mpv_set_property_async(m_mpv, kIgnored, name, MPV_FORMAT_STRING, &text);
    timeMayJump();
}

// The core answers in order: a telling that comes after this question's answer is about
// everything asked before it.
void MpvEngine::timeMayJump() {
    m_toldCurrent = false;
    m_readSinceJump = std::numeric_limits<double>::lowest();
    if (m_mpv && mpv_get_property_async(m_mpv, kTimeFact, "time-pos", MPV_FORMAT_DOUBLE) >= 0)
        ++m_timeQuestions;
}

// Notices about what was before (a previous file's end, a position before a seek) may still be
// on their way: the core is asked, and its answers come after everything sent before them.
void MpvEngine::requestFacts() {
    if (!m_mpv)
        return;
    m_factsPending = 2;
    mpv_get_property_async(m_mpv, kEofFact, "eof-reached", MPV_FORMAT_FLAG);
    mpv_get_property_async(m_mpv, kDurationFact, "duration", MPV_FORMAT_DOUBLE);
}

bool MpvEngine::waitForFacts(int timeoutMs) {
    return waitFor([this] { return m_factsPending == 0; }, timeoutMs);
}

QString MpvEngine::load(const QByteArray& url, const FileOptions& fileOptions, int timeoutMs) {
    if (!m_mpv)
        return QStringLiteral("the media engine is not running");
    QElapsedTimer clock;
    clock.start();
    // The watch starts with the core; a server that answers does so within milliseconds.
    if (m_server && m_server->state() == SoundServerWatch::State::Unknown)
        m_server->waitForVerdict(kServerVerdictMs);
    useOutputs();
    restoreVideo();
    m_windowClosed = m_unloaded = false;
    m_lastTime = 0;
    const quint64 id = m_nextRequest++;
    const int rc = loadFile(m_mpv, url, fileOptions, nullptr, "replace", id);
    timeMayJump();
    // "replace" empties the core's playlist, and with it what was queued.
    if (std::exchange(m_queuedEntry, 0) != 0)
        endGapless();
    if (rc < 0)
        return QString::fromUtf8(mpv_error_string(rc));
    // A file still loaded is replaced on our request: its end is not an incident.
    m_endingEntry = m_loadedEntry;
    m_loadedEntry = 0;
    m_loadingEntry = 0;
    const int reply = awaitReply(id, timeoutMs);
    if (reply == kNoReply)
        return QStringLiteral("opening took too long");
    if (reply < 0)
        return QString::fromUtf8(mpv_error_string(reply));
    m_loadingEntry = m_replyEntry;
    if (m_loadingEntry == 0)
        return QStringLiteral("the media engine did not accept the file");
    m_loadError = 0;
    m_loadDone = false;
    if (m_fileLoadedEntry == m_loadingEntry) { // loaded before its reply was read
        m_loadedEntry = std::exchange(m_loadingEntry, 0);
        m_loadDone = true;
    }
    if (!waitFor([this] { return m_loadDone; },
                 int(qMax<qint64>(timeoutMs - clock.elapsed(), 0)))) {
        unload();
        return QStringLiteral("opening took too long");
    }
    if (m_loadedEntry != 0) {
        m_duration = 0;
        requestFacts();
        waitForFacts(kFactsTimeoutMs);
        return {};
    }
    return QString::fromUtf8(mpv_error_string(m_loadError ? m_loadError : MPV_ERROR_GENERIC));
}

void MpvEngine::unload() {
    m_windowClosed = m_unloaded = false;
    if (std::exchange(m_queuedEntry, 0) != 0) // "stop" empties the playlist
        endGapless();
    const qint64 entry = m_loadedEntry != 0 ? m_loadedEntry : m_loadingEntry;
    if (!m_mpv || entry == 0)
        return;
    m_loadedEntry = m_loadingEntry = 0;
    m_endingEntry = entry;
    const char* cmd[] = {"stop", nullptr};
    post(cmd);
    // Waiting lets the END_FILE arrive now, so a video window is gone when this returns.
    waitFor([this] { return m_endingEntry == 0; }, kUnloadTimeoutMs);
    m_endingEntry = 0;
}

qint64 MpvEngine::queue(const QByteArray& url, const FileOptions& fileOptions, QString* error) {
    if (!m_mpv || !isLoaded()) {
        *error = QStringLiteral("nothing is playing to queue after");
        return 0;
    }
    unqueue();
    const quint64 id = m_nextRequest++;
    int rc = loadFile(m_mpv, url, fileOptions, nullptr, "append", id);
    timeMayJump();
    if (rc >= 0)
        rc = awaitReply(id, kCommandTimeoutMs);
    if (rc == kNoReply) {
        // Appended later all the same: taken back in the same order.
        const char* clear[] = {"playlist-clear", nullptr};
        post(clear);
        *error = QStringLiteral("the media engine did not answer");
        return 0;
    }
    if (rc < 0) {
        *error = QString::fromUtf8(mpv_error_string(rc));
        return 0;
    }
    m_queuedEntry = m_replyEntry;
    if (m_queuedEntry == 0)
        *error = QStringLiteral("the media engine did not accept the file");
    else
        // Kept open with the current format: other formats are converted, so nothing is
        // closed and opened again between two entries.
        postProperty("gapless-audio", "yes");
    return m_queuedEntry;
}

void MpvEngine::unqueue() {
    if (!m_mpv || m_queuedEntry == 0)
        return;
    // Everything but the entry being played goes; only the queued one is ever there. The core
    // may have moved on to it before the clear arrives: waiting for the reply lets that be seen
    // (currentEntry() is then the queued entry) rather than taken for the end of the file.
    const qint64 entry = m_queuedEntry;
    const char* cmd[] = {"playlist-clear", nullptr};
    call(cmd, kCommandTimeoutMs);
    if (m_queuedEntry == entry) {
        m_queuedEntry = 0;
        endGapless();
    }
}

void MpvEngine::endGapless() {
    m_gaplessStart = false;
    postProperty("gapless-audio", "no");
}

void MpvEngine::rewind() {
    if (!isLoaded())
        return;
    setPaused(true);
    restoreVideo();
    m_windowClosed = m_unloaded = false;
    seek(0);
}

void MpvEngine::command(const QStringList& args) {
    if (!m_mpv)
        return;
    QList<QByteArray> utf8;
    std::vector<const char*> argv;
    for (const QString& a : args)
        utf8.append(a.toUtf8());
    for (const QByteArray& a : utf8)
        argv.push_back(a.constData());
    argv.push_back(nullptr);
    post(argv.data());
}

void MpvEngine::setOption(const char* name, const QByteArray& value) {
    postProperty(name, value.constData());
}

void MpvEngine::setPaused(bool paused) {
    if (!m_mpv)
        return;
    if (!paused) {
        // Playing again brings the window back, and a closed window told later would stop it.
        restoreVideo();
        m_windowClosed = false;
    }
    int flag = paused ? 1 : 0;
    mpv_set_property_async(m_mpv, kIgnored, "pause", MPV_FORMAT_FLAG, &flag);
    timeMayJump();
}

void MpvEngine::dropVideo() {
    if (m_mpv && isLoaded() && !m_videoDropped) {
        postProperty("vid", "no");
        m_videoDropped = true;
    }
}

void MpvEngine::restoreVideo() {
    if (m_mpv && m_videoDropped)
        postProperty("vid", "auto");
    m_videoDropped = false;
}

void MpvEngine::seek(double seconds) {
    if (!isLoaded())
        return;
    const double target = qMax(seconds, 0.0);
    const QByteArray text = QByteArray::number(target, 'f', 6);
    const char* cmd[] = {"seek", text.constData(), "absolute+exact", nullptr};
    m_seekStarted = m_seekDone = false;
    m_lastTime = target;
    if (call(cmd, kSeekTimeoutMs) < 0)
        return;
    waitFor([this] { return m_seekDone || !isLoaded(); }, kSeekTimeoutMs);
    m_seekStarted = false;
    requestFacts();
    waitForFacts(kFactsTimeoutMs);
}

// Read directly, not through the event queue: waiting there would handle other events (an
// entry's start or end) in the middle of the caller's reading of the state.
bool MpvEngine::heardPos(double* seconds) const {
    if (!m_mpv || !isLoaded() || !m_clock)
        return false;
    double t = 0;
    if (m_clock->read(&t, kTimeReadWait) != TimeReader::Answer::Known)
        return false;
    *seconds = m_lastTime = t;
    return true;
}

double MpvEngine::timePos() const {
    if (!m_mpv || !m_clock)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    if (m_toldCurrent && now - m_lastRead < kTimeReadEvery)
        return m_toldKnown ? (m_lastTime = std::max(m_toldTime, m_readSinceJump)) : 0;
    m_lastRead = now;
    double t = 0;
    switch (m_clock->read(&t, kTimeReadWait)) {
    case TimeReader::Answer::Known:
        // Newer than the answer to the question asked at the last jump, which may still be on
        // its way: that answer must not take the time back.
        m_readSinceJump = t;
        return m_lastTime = t;
    case TimeReader::Answer::Unknown:
        return 0;
    case TimeReader::Answer::HeldUp:
        break;
    }
    return m_lastTime;
}

} // namespace qarn::playback
