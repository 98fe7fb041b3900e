// The sound server watched through a libpulse context of our own: a server that goes away is
// waited for (libpulse follows its name on the session bus; without a bus, its socket's folder is
// watched), and one that takes the connection but never answers is told apart from none.
#include "media/engine/SoundServerWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <chrono>
#include <cstring>

namespace qarn::playback {

namespace {

// A failed connection is followed by the next one after this, so a server that fails every
// connection at once is not hammered.
constexpr pa_usec_t kReconnectDelayUs = 200 * PA_USEC_PER_MSEC;

// Where libpulse finds the server: the first local socket PULSE_SERVER names, else the runtime
// folder's.
QString serverSocket() {
    const QString servers = qEnvironmentVariable("PULSE_SERVER");
    if (!servers.isEmpty()) {
        for (const QString& s : servers.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (s.startsWith(QLatin1String("unix:")))
                return s.mid(5);
            if (s.startsWith(QLatin1Char('/')))
                return s;
        }
        return {};
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return runtime.isEmpty() ? QString() : runtime + QStringLiteral("/pulse/native");
}

} // namespace

SoundServerWatch::SoundServerWatch(QObject* parent) : QObject(parent) {
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        setState(State::Absent);
        return;
    }
    pa_threaded_mainloop_set_name(m_loop, "qarn-server");
    pa_threaded_mainloop_lock(m_loop);
    connectContext(false);
    pa_threaded_mainloop_unlock(m_loop);
    if (pa_threaded_mainloop_start(m_loop) < 0) {
        pa_threaded_mainloop_free(m_loop);
        m_loop = nullptr;
        m_context = nullptr;
        setState(State::Absent);
    }
}

SoundServerWatch::~SoundServerWatch() {
    if (!m_loop)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        m_context = nullptr;
    }
    pa_threaded_mainloop_unlock(m_loop);
    pa_threaded_mainloop_stop(m_loop);
    pa_threaded_mainloop_free(m_loop);
}

SoundServerWatch::State SoundServerWatch::waitForVerdict(int timeoutMs) {
    std::unique_lock lock(m_verdictMutex);
    m_verdict.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                       [this] { return m_state.load() != State::Unknown; });
    return m_state.load();
}

void SoundServerWatch::connectContext(bool waitForServer) {
    if (m_context) {
        pa_context_set_state_callback(m_context, nullptr, nullptr);
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
    }
    // A failed context is never revived: each attempt is a new one.
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Qarn player");
    if (!m_context) {
        setState(State::Absent);
        return;
    }
    pa_context_set_state_callback(m_context, &SoundServerWatch::onContextState, this);
    // Waiting for a server to appear needs a session bus; without one the connect fails here.
    const int flags = PA_CONTEXT_NOAUTOSPAWN | (waitForServer ? PA_CONTEXT_NOFAIL : 0);
    if (pa_context_connect(m_context, nullptr, pa_context_flags_t(flags), nullptr) < 0) {
        if (!waitForServer)
            setState(State::Absent);
        QMetaObject::invokeMethod(this, &SoundServerWatch::watchSocketFolder, Qt::QueuedConnection);
    }
}

void SoundServerWatch::onContextState(pa_context* context, void* data) {
    auto* self = static_cast<SoundServerWatch*>(data);
    if (context != self->m_context)
        return;
    switch (pa_context_get_state(context)) {
    case PA_CONTEXT_READY: {
        // Which server answers, before it counts as ready.
        pa_operation* op = pa_context_get_server_info(
            context,
            [](pa_context*, const pa_server_info* info, void* userdata) {
                auto* watch = static_cast<SoundServerWatch*>(userdata);
                watch->m_pipeWire = info && info->server_name &&
                                    std::strstr(info->server_name, "PipeWire") != nullptr;
                watch->setState(State::Ready);
            },
            self);
        if (op)
            pa_operation_unref(op);
        else
            self->setState(State::Ready);
        break;
    }
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED: {
        // libpulse gives up on a connection left unanswered (30 s): a stopped or hung server.
        const bool unanswered = pa_context_errno(context) == PA_ERR_TIMEOUT;
        self->setState(unanswered ? State::Unanswered : State::Absent);
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(self->m_loop);
        timeval when;
        pa_timeval_add(pa_gettimeofday(&when), kReconnectDelayUs);
        api->time_new(
            api, &when,
            [](pa_mainloop_api* a, pa_time_event* e, const timeval*, void* userdata) {
                a->time_free(e);
                // A server that took the connection is there: asked again, it answers once it
                // runs again. Otherwise one is waited for.
                auto* watch = static_cast<SoundServerWatch*>(userdata);
                watch->connectContext(watch->state() != State::Unanswered);
            },
            self);
        break;
    }
    default:
        break;
    }
}

void SoundServerWatch::setState(State state) {
    State before;
    {
        std::lock_guard lock(m_verdictMutex);
        before = m_state.exchange(state);
    }
    m_verdict.notify_all();
    if (before != state) {
        QMetaObject::invokeMethod(
            this, [this, state] { emit stateChanged(state); }, Qt::QueuedConnection);
    }
}

// Without a session bus libpulse cannot wait for a server: the socket's folder (or the runtime
// folder, until it has one) tells when one may have come.
void SoundServerWatch::watchSocketFolder() {
    const QString socket = serverSocket();
    if (socket.isEmpty() || m_folders)
        return;
    m_folders = new QFileSystemWatcher(this);
    const QString folder = QFileInfo(socket).absolutePath();
    m_folders->addPath(QFileInfo(folder).absolutePath());
    if (QFileInfo(folder).isDir())
        m_folders->addPath(folder);
    connect(m_folders, &QFileSystemWatcher::directoryChanged, this, [this, folder] {
        if (QFileInfo(folder).isDir() && !m_folders->directories().contains(folder))
            m_folders->addPath(folder);
        retryFromFolderChange();
    });
}

void SoundServerWatch::retryFromFolderChange() {
    if (!m_loop || m_state.load() == State::Ready)
        return;
    pa_threaded_mainloop_lock(m_loop);
    if (!m_context || pa_context_get_state(m_context) != PA_CONTEXT_CONNECTING)
        connectContext(false);
    pa_threaded_mainloop_unlock(m_loop);
}

} // namespace qarn::playback
