// Private PulseAudio and PipeWire servers for the sound tests.
#include "SoundServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <csignal>

namespace qarn::test {

namespace {

// A sink of PipeWire's own configuration, so it survives a restart of the Pulse server.
constexpr char kPipeWireSink[] = R"(context.objects = [
  { factory = adapter
    args = {
      factory.name = support.null-audio-sink
      node.name = "test"
      node.description = "Test null sink"
      media.class = "Audio/Sink"
      audio.position = [ FL FR ]
      monitor.channel-volumes = true
    }
  }
]
)";

// A loaded machine starts servers slowly; only a server that never comes runs into this.
constexpr int kStartWaitMs = 60000;

void signalProcess(QProcess& p, int sig) {
    // processId() is 0 when the process is not running, and kill() with pid 0 would signal the
    // test's own process group.
    if (p.state() == QProcess::Running)
        ::kill(pid_t(p.processId()), sig);
}

// Terminates the process, then kills it after 5 s if it ignores SIGTERM. Either way it waits, so
// the QProcess can be started again.
void end(QProcess& p) {
    if (p.state() == QProcess::NotRunning)
        return;
    signalProcess(p, SIGCONT); // a stopped process does not act on SIGTERM
    p.terminate();
    if (!p.waitForFinished(5000)) {
        p.kill();
        p.waitForFinished(5000);
    }
}

} // namespace

// The servers end before the bus they took their names on.
SoundServer::~SoundServer() {
    stop();
    bus_.stop();
}

QString SoundServer::name(Kind kind) {
    return kind == Kind::PipeWire ? QStringLiteral("PipeWire") : QStringLiteral("PulseAudio");
}

bool SoundServer::prepare() {
    // The folder is made once per object and kept across stop() and start(). The socket path in
    // address() therefore stays the same when the server comes back.
    if (dir_)
        return true;
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qarn-sound-XXXXXX"));
    if (!dir_->isValid()) {
        error_ = dir_->errorString();
        dir_.reset();
        return false;
    }
    QFile::setPermissions(dir_->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir root(dir_->path());
    root.mkpath(QStringLiteral("home"));
    root.mkpath(QStringLiteral("config/pipewire/pipewire.conf.d"));
    // XDG_CONFIG_HOME points at config, so pipewire reads this drop-in and makes the sink test
    // itself.
    QFile sink(root.filePath(QStringLiteral("config/pipewire/pipewire.conf.d/10-test-sink.conf")));
    if (!sink.open(QIODevice::WriteOnly) || sink.write(kPipeWireSink) < 0) {
        error_ = sink.errorString();
        return false;
    }
    sink.close();
    // Both servers take their names on the session bus, and libpulse clients wait for a server
    // there: a bus to itself, shared with the clients given clientEnvironment().
    if (!bus_.start()) {
        error_ = bus_.errorString();
        return false;
    }
    return true;
}

QProcessEnvironment SoundServer::serverEnvironment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // With the runtime folder set here, pulse/native and pipewire-0 are made in the private
    // folder. The removed variables would otherwise lead the servers to the desktop's sound
    // server, display or state.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir_->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("HOME"), dir_->filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    for (const char* name : {"PULSE_SERVER", "PULSE_SINK", "DISPLAY", "WAYLAND_DISPLAY",
                             "PIPEWIRE_REMOTE", "XDG_STATE_HOME", "XDG_DATA_HOME"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// base is a copy, so the caller's environment is untouched. PULSE_SINK is dropped so clients play
// to the default sink, which waitUntilAnswering() makes test.
QProcessEnvironment SoundServer::clientEnvironment(QProcessEnvironment base) const {
    base.insert(QStringLiteral("PULSE_SERVER"), address());
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    base.remove(QStringLiteral("PULSE_SINK"));
    return base;
}

QString SoundServer::address() const {
    return dir_ ? QStringLiteral("unix:") + dir_->filePath(QStringLiteral("pulse/native"))
                : QString();
}

// Looking the program up on PATH first gives a clear message when it is not installed. Standard
// output and standard error both go to one <program>.log in the folder.
bool SoundServer::launch(QProcess& p, const QString& program, const QStringList& args) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        error_ = QStringLiteral("%1 is not installed").arg(program);
        return false;
    }
    p.setProcessEnvironment(serverEnvironment());
    p.setStandardOutputFile(dir_->filePath(program + QStringLiteral(".log")));
    p.setStandardErrorFile(dir_->filePath(program + QStringLiteral(".log")));
    p.start(path, args);
    if (!p.waitForStarted(kStartWaitMs)) {
        error_ = QStringLiteral("%1 did not start: %2").arg(program, p.errorString());
        return false;
    }
    return true;
}

// The last process is the one clients talk to: the daemon for PulseAudio, or pipewire-pulse for
// PipeWire. processes_ must not be empty here.
QProcess& SoundServer::pulseProcess() {
    return *processes_.back();
}

bool SoundServer::start() {
    stop();
    if (!prepare())
        return false;
    if (kind_ == Kind::PulseAudio) {
        processes_.push_back(std::make_unique<QProcess>());
        if (!startPulseServer())
            return false;
    } else {
        // All three slots are made before anything starts, so processes_.back() is already
        // pipewire-pulse's slot when startPulseServer() runs.
        for (int i = 0; i < 3; ++i)
            processes_.push_back(std::make_unique<QProcess>());
        if (!launch(*processes_[0], QStringLiteral("pipewire"), {}))
            return false;
        // The session manager and the Pulse server connect to pipewire's socket.
        const QString socket = dir_->filePath(QStringLiteral("pipewire-0"));
        const QDeadlineTimer deadline(kStartWaitMs);
        // Polls every 20 ms until the socket file appears, pipewire ends, or the minute runs out.
        while (!QFileInfo::exists(socket) && !deadline.hasExpired() &&
               processes_[0]->state() == QProcess::Running)
            QThread::msleep(20);
        if (!QFileInfo::exists(socket)) {
            error_ = QStringLiteral("pipewire opened no socket");
            return false;
        }
        if (!launch(*processes_[1], QStringLiteral("wireplumber"), {}) || !startPulseServer())
            return false;
    }
    return true;
}

bool SoundServer::startPulseServer() {
    // Without a folder or processes nothing has been started yet, so the whole server is started
    // instead.
    if (!prepare() || processes_.empty())
        return start();
    QProcess& p = pulseProcess();
    // A running Pulse server is ended first, so calling this restarts it in the same slot.
    end(p);
    const bool started =
        kind_ == Kind::PulseAudio
            ? launch(p, QStringLiteral("pulseaudio"),
                     {QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                      QStringLiteral("-n"), QStringLiteral("--log-target=stderr"),
                      QStringLiteral("--load=module-null-sink sink_name=test"),
                      QStringLiteral("--load=module-native-protocol-unix")})
            : launch(p, QStringLiteral("pipewire-pulse"), {});
    return started && waitUntilAnswering();
}

bool SoundServer::waitUntilAnswering() {
    const QDeadlineTimer deadline(kStartWaitMs);
    while (!deadline.hasExpired()) {
        // A process that ended fails the start at once instead of waiting out the minute.
        for (const auto& p : processes_) {
            if (p->state() != QProcess::Running) {
                error_ = QStringLiteral("%1 ended at start").arg(p->program());
                return false;
            }
        }
        // Answering is not enough: PipeWire's session manager makes the sink the default a
        // little later.
        const QString info = pactl({QStringLiteral("info")});
        if (info.contains(QStringLiteral("Default Sink: test")))
            return true;
        // Once pactl answers, the default is set to test on each round until info reports it.
        if (!info.isEmpty())
            pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(kSink)});
        QThread::msleep(50);
    }
    error_ = QStringLiteral("%1 did not answer with its sink within a minute").arg(name(kind_));
    return false;
}

void SoundServer::stop() {
    // Reverse order ends pipewire-pulse and wireplumber before the pipewire they connect to.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it)
        end(**it);
    processes_.clear();
}

void SoundServer::stopPulseServer() {
    // The QProcess stays in processes_, so startPulseServer() can relaunch into the same slot.
    if (!processes_.empty())
        end(pulseProcess());
}

void SoundServer::pause() {
    if (!processes_.empty())
        signalProcess(pulseProcess(), SIGSTOP);
}

void SoundServer::resume() {
    if (!processes_.empty())
        signalProcess(pulseProcess(), SIGCONT);
}

bool SoundServer::isRunning() const {
    return !processes_.empty() && processes_.back()->state() == QProcess::Running;
}

qint64 SoundServer::processId() const {
    return isRunning() ? processes_.back()->processId() : 0;
}

bool SoundServer::answers() const {
    return !pactl({QStringLiteral("info")}).isEmpty();
}

QString SoundServer::pactl(const QStringList& args) const {
    // Before prepare() there is no address to talk to, so the result is empty.
    if (!dir_)
        return {};
    QProcess p;
    p.setProcessEnvironment(clientEnvironment());
    p.start(QStringLiteral("pactl"), args);
    // A paused server leaves pactl waiting: it is ended rather than waited for.
    if (!p.waitForFinished(5000)) {
        // Killed after 5 s and counted as no answer, which is how answers() reports a paused
        // server.
        p.kill();
        p.waitForFinished(1000);
        return {};
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace qarn::test
