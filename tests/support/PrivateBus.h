// A session bus of a test's own (dbus-daemon), so that nothing the test starts reaches the
// desktop's bus or one autolaunched through the X display.
#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace qarn::test {

class PrivateBus {
public:
    PrivateBus() = default;
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Starts the daemon and waits until it accepts clients; false with errorString(). With
    // anyUser, programs of other users may connect too (a compositor that will not run as root).
    bool start(bool anyUser = false);
    // Stops the daemon and the services it started.
    void stop();
    // For DBUS_SESSION_BUS_ADDRESS; empty until started.
    QString address() const { return address_; }
    QString errorString() const { return error_; }

private:
    std::unique_ptr<QTemporaryDir> dir_;
    QProcess process_;
    QString address_;
    QString error_;
};

} // namespace qarn::test
