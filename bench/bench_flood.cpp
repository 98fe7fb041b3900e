// The command channel under a flood of hostile local clients: how late the window's 100 ms tick
// runs, how resident memory moves, and whether genuine second copies still get through. The
// server and the tick share one event loop, as in the player; a child process floods.
#include "HostileClients.h"
#include "ProcessMemory.h"
#include "core/command/ForwardWire.h"
#include "platform/CommandChannel.h"
#include "platform/CommandSender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Waves of a thousand connections: silent, wrong markers, over the cap, half records, and valid
// records whose answer is never read; each wave held for a second, then dropped.
[[noreturn]] void flood(const QByteArray& path, int seconds) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < seconds * 1000) {
        const std::vector<int> fds = qarn::test::openHostileClients(path.toStdString(), 1000);
        ::usleep(1000 * 1000);
        for (int fd : fds)
            ::close(fd);
    }
    ::_exit(0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    QTemporaryDir dir;
    const QString socketPath = dir.filePath("Qarn_player");
    int genuine = 0;
    qarn::CommandChannelServer server([&](const QString& text) { genuine += text == "-next"; });
    server.listen(socketPath);

    // The tick, as the window's timer runs it.
    std::vector<double> lateness;
    QElapsedTimer clock;
    clock.start();
    qint64 due = 100;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        lateness.push_back(double(std::max<qint64>(0, clock.elapsed() - due)));
        due = clock.elapsed() + 100;
    });
    tick.start(100);

    // Settle, then measure memory before the flood.
    QTimer::singleShot(1000, [] {});
    while (clock.elapsed() < 1000)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double before = qarn::bench::residentMb();
    lateness.clear();

    const QByteArray path = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0)
        flood(path, seconds);
    // Genuine second copies, one every half second, from another thread.
    std::atomic<bool> stop{false};
    int sent = 0, delivered = 0;
    std::thread copies([&] {
        const std::string record = qarn::wire::encodeForwardRecord("-next");
        while (!stop) {
            ++sent;
            delivered += qarn::sendCommandRecord(path.toStdString(), record, 60000);
            ::usleep(500 * 1000);
        }
    });
    double peak = before;
    const qint64 end = clock.elapsed() + seconds * 1000;
    while (clock.elapsed() < end) {
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        peak = std::max(peak, qarn::bench::residentMb());
    }
    ::waitpid(child, nullptr, 0);
    stop = true;
    // The last copy may still wait for its answer, which this loop gives.
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        copies.join();
        joined = true;
    });
    while (!joined)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    joiner.join();
    // Quiet again: dropped clients are gone.
    const qint64 settle = clock.elapsed() + 3000;
    while (clock.elapsed() < settle)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    const double after = qarn::bench::residentMb();

    std::sort(lateness.begin(), lateness.end());
    const auto at = [&](double q) {
        return lateness.empty() ? 0 : lateness[size_t(q * double(lateness.size() - 1))];
    };
    std::printf("flood of %d s (waves of 1000 hostile clients): tick lateness median %.1f ms, "
                "99th %.1f ms, max %.1f ms over %zu ticks | RSS %.1f MB before, %.1f MB peak, "
                "%.1f MB after | genuine copies %d sent, %d answered, %d carried out\n",
                seconds, at(0.5), at(0.99), lateness.empty() ? 0 : lateness.back(), lateness.size(),
                before, peak, after, sent, delivered, genuine);
    return 0;
}
