// The command channel under a flood of hostile local clients: how late the window's 100 ms tick
// runs, how resident memory moves, and whether genuine second copies still get through; then
// under 200 connections that send nothing (each opened again when dropped), how long a genuine
// second copy takes from its start until the handler carries it out. The server and the tick
// share one event loop, as in the player; a child process floods.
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
#include <functional>
#include <poll.h>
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

// Connections that never send a byte, 200 held open, each opened again once dropped; a genuine
// second copy every 200 ms from another thread, timed from its start to its handler.
void silentFlood(QCoreApplication& app, const QByteArray& path, int seconds,
                 std::function<void()>& carriedOut) {
    int ready[2];
    int stop[2];
    if (::pipe(ready) != 0 || ::pipe(stop) != 0)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(stop[1]);
        qarn::test::holdSilentClients(path.toStdString(), 200, 128, ready[1], stop[0]);
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(ready[1]);
    QElapsedTimer clock;
    clock.start();
    std::atomic<qint64> startedNs{-1};
    std::vector<double> delays;
    carriedOut = [&] {
        const qint64 t0 = startedNs.exchange(-1);
        if (t0 >= 0)
            delays.push_back(double(clock.nsecsElapsed() - t0) / 1e6);
    };
    // Until the flood stands.
    for (;;) {
        pollfd p{ready[0], POLLIN, 0};
        if (::poll(&p, 1, 0) > 0)
            break;
        app.processEvents(QEventLoop::AllEvents, 10);
    }
    std::atomic<bool> stopCopies{false};
    std::atomic<int> sent{0}, answered{0};
    std::thread copies([&] {
        const std::string record = qarn::wire::encodeForwardRecord("-next");
        while (!stopCopies) {
            startedNs = clock.nsecsElapsed();
            ++sent;
            answered += qarn::sendCommandRecord(path.toStdString(), record, 10000);
            ::usleep(200 * 1000);
        }
    });
    const qint64 end = clock.elapsed() + seconds * 1000;
    while (clock.elapsed() < end)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    stopCopies = true;
    std::atomic<bool> joined{false};
    std::thread joiner([&] {
        copies.join();
        joined = true;
    });
    while (!joined)
        app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    joiner.join();
    ::close(stop[1]);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    carriedOut = nullptr;
    std::sort(delays.begin(), delays.end());
    const auto q = [&](double f) {
        return delays.empty() ? 0 : delays[size_t(f * double(delays.size() - 1))];
    };
    std::printf("%d s of 200 silent connections, each reopened when dropped: genuine second "
                "start to carried out median %.1f ms, 90th %.1f ms, max %.1f ms | %d sent, %d "
                "answered, %zu carried out\n",
                seconds, q(0.5), q(0.9), delays.empty() ? 0 : delays.back(), sent.load(),
                answered.load(), delays.size());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    QTemporaryDir dir;
    const QString socketPath = dir.filePath("Qarn_player");
    int genuine = 0;
    std::function<void()> carriedOut;
    qarn::CommandChannelServer server([&](const QString& text) {
        genuine += text == "-next";
        if (carriedOut)
            carriedOut();
    });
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
    std::fflush(stdout);
    silentFlood(app, path, seconds, carriedOut);
    return 0;
}
