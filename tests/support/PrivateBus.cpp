// A session bus of a test's own.
#include "PrivateBus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <csignal>
#include <unistd.h>

namespace qarn::test {

PrivateBus::~PrivateBus() {
    stop();
}

// Calling stop() first lets start() be repeated: each call ends the previous daemon and makes a
// fresh folder for the socket, so an old address never outlives its daemon.
bool PrivateBus::start(bool anyUser) {
    stop();
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/qarn-bus-XXXXXX"));
    if (!dir_->isValid()) {
        error_ = dir_->errorString();
        return false;
    }
    QStringList config{QStringLiteral("--session")};
    // The written config includes the stock session config and adds a policy that allows every
    // user. Execute rights for group and others on the folder let those users reach the bus socket
    // inside it.
    if (anyUser) {
        QFile file(dir_->filePath(QStringLiteral("bus.conf")));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write("<busconfig><include>/usr/share/dbus-1/session.conf</include>"
                       "<policy context=\"default\"><allow user=\"*\"/></policy></busconfig>\n") <
                0) {
            error_ = file.errorString();
            return false;
        }
        file.close();
        config = {QStringLiteral("--config-file=") + file.fileName()};
        QFile::setPermissions(dir_->path(),
                              QFile::permissions(dir_->path()) | QFile::ExeOther | QFile::ExeGroup);
    }
    // A process group of its own, so that the services it starts (the accessibility bus for a
    // Qt program) stop with it.
    process_.setChildProcessModifier([] { ::setsid(); });
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --nofork keeps the daemon as this QProcess's own child, so its state follows the daemon.
    // --print-address=1 sends the address to standard output, the only channel read below.
    process_.start(QStringLiteral("dbus-daemon"),
                   config + QStringList{QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                                        QStringLiteral("--print-address=1"),
                                        QStringLiteral("--address=unix:path=") +
                                            dir_->filePath(QStringLiteral("bus"))});
    if (!process_.waitForStarted(60000)) {
        error_ =
            QStringLiteral("dbus-daemon: %1 (Debian package dbus)").arg(process_.errorString());
        return false;
    }
    // The address is printed once the daemon listens.
    const QDeadlineTimer deadline(60000);
    while (!process_.canReadLine() && process_.state() == QProcess::Running &&
           !deadline.hasExpired())
        process_.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 1000)));
    address_ = QString::fromLatin1(process_.readLine()).trimmed();
    if (address_.isEmpty()) {
        error_ = QStringLiteral("dbus-daemon gave no address");
        stop();
        return false;
    }
    return true;
}

void PrivateBus::stop() {
    if (process_.state() != QProcess::NotRunning) {
        ::kill(-pid_t(process_.processId()), SIGTERM);
        if (!process_.waitForFinished(30000)) {
            ::kill(-pid_t(process_.processId()), SIGKILL);
            process_.waitForFinished(30000);
        }
    }
    address_.clear();
    dir_.reset();
}

} // namespace qarn::test
