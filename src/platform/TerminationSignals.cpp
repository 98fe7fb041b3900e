// A self-pipe: the signal handler only writes a byte; a notifier on the loop reads it.
#include "platform/TerminationSignals.h"

#include <QObject>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace qarn {

namespace {

// Shared by every call: the pipe is made only once, and each later call reuses it and adds its own
// notifier.
int g_signalPipe[2] = {-1, -1};

// Calls only write, which may run inside a signal handler; with O_NONBLOCK a full pipe drops the
// byte instead of blocking, and the bytes already waiting wake the notifier anyway.
void onSignal(int) {
    const char c = 1;
    (void)!::write(g_signalPipe[1], &c, 1);
}

} // namespace

bool onTerminationSignals(QObject* context, std::function<void()> handler) {
    if (g_signalPipe[0] < 0 && ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context,
                     [handler = std::move(handler)] {
                         char buf[16];
                         // Drains every waiting byte, so several signals close together give one
                         // handler call and the notifier does not fire again for old bytes.
                         while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
                         }
                         handler();
                     });
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    // SA_RESTART lets system calls interrupted by these signals resume instead of failing with
    // EINTR.
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    return true;
}

} // namespace qarn
