// A private sound server as desktops run one: a PulseAudio daemon, or PipeWire with its Pulse
// server and session manager. One null sink "test", a runtime folder and a session bus of its
// own; it can go away, come back on the same socket, or stop answering.
#pragma once

#include "PrivateBus.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace qarn::test {

class SoundServer {
public:
    enum class Kind { PulseAudio, PipeWire };
    static constexpr char kSink[] = "test";

    explicit SoundServer(Kind kind) : kind_(kind) {}
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    static QString name(Kind kind);
    Kind kind() const { return kind_; }

    // Starts everything and waits until the server answers with its sink; false with
    // errorString(). Started again after stop(), it listens on the same socket.
    bool start();
    void stop();
    // The process clients talk to: the daemon, or pipewire-pulse. start() brings it back.
    void stopPulseServer();
    bool startPulseServer();
    // SIGSTOP / SIGCONT of that process: it keeps taking connections but answers nothing.
    void pause();
    void resume();
    // Whether the server answers now (pactl info).
    bool answers() const;
    bool isRunning() const;
    // The process clients talk to, for tests that signal it themselves.
    qint64 processId() const;

    // For clients: this server only, on its bus.
    QProcessEnvironment
    clientEnvironment(QProcessEnvironment base = QProcessEnvironment::systemEnvironment()) const;
    QString address() const;
    // pactl's output, empty on failure.
    QString pactl(const QStringList& args) const;
    QString errorString() const { return error_; }

private:
    bool prepare();
    bool launch(QProcess& p, const QString& program, const QStringList& args);
    bool waitUntilAnswering();
    QProcessEnvironment serverEnvironment() const;
    QProcess& pulseProcess();

    Kind kind_;
    std::unique_ptr<QTemporaryDir> dir_;
    PrivateBus bus_;
    // PulseAudio: the daemon. PipeWire: pipewire, wireplumber, pipewire-pulse.
    std::vector<std::unique_ptr<QProcess>> processes_;
    QString error_;
};

} // namespace qarn::test
