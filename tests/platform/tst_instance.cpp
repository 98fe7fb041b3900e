// The instance lock, the private runtime folder and the command channel.
#include "HostileClients.h"
#include "TestEnv.h"
#include "core/command/ForwardRecord.h"
#include "platform/CommandChannel.h"
#include "platform/CommandSender.h"
#include "platform/InstanceLock.h"
#include "platform/RuntimeDir.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace qarn;

namespace {

std::string bytesOf(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

bool send(const QString& socketPath, const QByteArray& record, int timeoutMs) {
    return sendCommandRecord(bytesOf(socketPath),
                             std::string_view(record.constData(), size_t(record.size())),
                             timeoutMs);
}

// A raw client that can misbehave: send part of a record, or nothing, and hang on.
int rawConnect(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray p = QFile::encodeName(path);
    std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the peer has closed the connection (recv returns 0 or an error).
bool peerClosed(int fd) {
    char c;
    const ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

mode_t modeOf(const QString& path) {
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode;
}

} // namespace

class TestInstance : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QStringList m_received;
    std::unique_ptr<CommandChannelServer> m_server;

    QString socketPath() const { return m_dir.path() + "/Qarn_player"; }

private slots:
    void initTestCase() {
        test::ensurePrivateRuntimeDir();
        ::chmod(QFile::encodeName(m_dir.path()).constData(), 0700);
    }

    void init() {
        m_received.clear();
        m_server = std::make_unique<CommandChannelServer>(
            [this](const QString& text) { m_received << text; });
        QVERIFY(m_server->listen(socketPath()));
    }
    void cleanup() { m_server.reset(); }

    void lockIsExclusiveAndFreedWhenHolderIsKilled() {
        const QString folder = m_dir.path();
        int ready[2];
        QVERIFY(::pipe(ready) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            InstanceLock lock(bytesOf(folder));
            const char ok = lock.tryAcquire() == InstanceLock::Result::Acquired ? '1' : '0';
            (void)!::write(ready[1], &ok, 1);
            ::pause();
            ::_exit(0);
        }
        char ok = 0;
        QCOMPARE(::read(ready[0], &ok, 1), ssize_t(1));
        QCOMPARE(ok, '1');
        {
            InstanceLock second(bytesOf(folder));
            QCOMPARE(second.tryAcquire(), InstanceLock::Result::HeldByAnother);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        InstanceLock next(bytesOf(folder));
        QCOMPARE(next.tryAcquire(), InstanceLock::Result::Acquired);
        ::close(ready[0]);
        ::close(ready[1]);
    }

    void runtimeFolderMustBePrivate() {
        QTemporaryDir tmp;
        const QByteArray oldTmp = qgetenv("TMPDIR");
        const QByteArray oldXdg = qgetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(tmp.path()));
        qunsetenv("XDG_RUNTIME_DIR");
        const QString expected = tmp.path() + QStringLiteral("/qarn-player-%1").arg(::geteuid());

        // Created fresh with mode 0700.
        QCOMPARE(userRuntimeDir(), bytesOf(expected));
        QCOMPARE(modeOf(expected) & 0777, mode_t(0700));

        // Opened up to others: refused.
        ::chmod(QFile::encodeName(expected).constData(), 0755);
        std::string why;
        QVERIFY(userRuntimeDir(&why).empty());
        QVERIFY(why.find("other users") != std::string::npos);

        // A planted link: refused even though its target is private.
        QDir().rmdir(expected);
        QTemporaryDir target;
        ::chmod(QFile::encodeName(target.path()).constData(), 0700);
        QVERIFY(QFile::link(target.path(), expected));
        QVERIFY(userRuntimeDir().empty());
        QFile::remove(expected);

        // A private XDG_RUNTIME_DIR wins.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(target.path()));
        QCOMPARE(userRuntimeDir(), bytesOf(target.path()));

        qputenv("TMPDIR", oldTmp);
        if (oldXdg.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", oldXdg);
    }

    void socketIsReachableByThisUserOnly() {
        QCOMPARE(modeOf(socketPath()) & 077, mode_t(0));
        QCOMPARE(modeOf(m_dir.path()) & 077, mode_t(0));
    }

    void recordReachesHandlerAndSenderWaitsForIt() {
        // A slow handler: the sender must not come back before it has returned.
        CommandChannelServer slow([this](const QString& text) {
            QThread::msleep(300);
            m_received << text;
        });
        const QString path = m_dir.path() + "/slow";
        QVERIFY(slow.listen(path));
        bool sent = false;
        qint64 tookMs = 0;
        std::thread sender([&] {
            QElapsedTimer t;
            t.start();
            sent = send(path, encodeForwardRecord("\"/My Music/a.mp3\""), 5000);
            tookMs = t.elapsed();
        });
        QTRY_COMPARE(m_received.size(), 1);
        sender.join();
        QVERIFY(sent);
        QVERIFY2(tookMs >= 300, qPrintable(QString::number(tookMs)));
        QCOMPARE(m_received.first(), QString("\"/My Music/a.mp3\""));
    }

    void nobodyListeningFailsAtOnce() {
        QVERIFY(!send(m_dir.path() + "/nobody", encodeForwardRecord(""), 5000));
    }

    void stalledSendersNeverBlockOthers() {
        const QByteArray record = encodeForwardRecord("-next");
        const int silent = rawConnect(socketPath());
        const int half = rawConnect(socketPath());
        QVERIFY(silent >= 0 && half >= 0);
        QCOMPARE(::send(half, record.constData(), 6, 0), ssize_t(6));

        bool sent = false;
        std::thread sender([&] { sent = send(socketPath(), record, 5000); });
        QTRY_COMPARE(m_received.size(), 1);
        sender.join();
        QVERIFY(sent);
        QCOMPARE(m_received, QStringList{"-next"});

        // The stalled ones are dropped once their time to send a record is up.
        QTRY_VERIFY_WITH_TIMEOUT(peerClosed(silent) && peerClosed(half),
                                 CommandChannelServer::kRecordDeadlineMs + 5000);
        QCOMPARE(m_received.size(), 1);
        ::close(silent);
        ::close(half);
    }

    void malformedRecordsAreIgnored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QByteArray badMarker = encodeForwardRecord("-play");
        badMarker[3] = 0;
        QByteArray huge = encodeForwardRecord("x");
        qToLittleEndian<quint32>(10 * 1024 * 1024, huge.data() + 4);
        QTest::newRow("wrong marker") << badMarker;
        QTest::newRow("announces 10 MB") << huge;
        QTest::newRow("garbage") << QByteArray(100, '\xAB');
    }
    void malformedRecordsAreIgnored() {
        QFETCH(QByteArray, bytes);
        const int fd = rawConnect(socketPath());
        QVERIFY(fd >= 0);
        QCOMPARE(::send(fd, bytes.constData(), size_t(bytes.size()), 0), ssize_t(bytes.size()));
        QTRY_VERIFY_WITH_TIMEOUT(peerClosed(fd), 1000);
        QVERIFY(m_received.isEmpty());
        ::close(fd);
    }

    // Something planted where the lock file belongs is never taken for the lock.
    void plantedLockFilesAreRefused() {
        QTemporaryDir dir;
        const QString lockPath = dir.filePath("OnlyOneCopyOfQarnPlayer");
        QTemporaryDir elsewhere;
        QVERIFY(QFile::link(elsewhere.filePath("target"), lockPath));
        QCOMPARE(InstanceLock(bytesOf(dir.path())).tryAcquire(), InstanceLock::Result::Unavailable);
        QFile::remove(lockPath);
        if (::geteuid() != 0)
            QSKIP("giving a file to another user needs root");
        QFile f(lockPath);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QCOMPARE(::chown(QFile::encodeName(lockPath).constData(), 65534, 65534), 0);
        InstanceLock lock(bytesOf(dir.path()));
        QCOMPARE(lock.tryAcquire(), InstanceLock::Result::Unavailable);
        QVERIFY(lock.error().find("not a lock file of this user") != std::string::npos);
    }

    // Another user can neither reach the socket nor look into its folder.
    void anotherUserCannotConnect() {
        if (::geteuid() != 0)
            QSKIP("becoming another user needs root");
        const pid_t child = ::fork();
        if (child == 0) {
            if (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)
                ::_exit(3);
            const int fd = rawConnect(socketPath());
            ::_exit(fd < 0 && errno == EACCES ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(m_received.isEmpty());
    }

    // A thousand clients at once, none of them a real second copy: silent ones, wrong markers,
    // records over the cap, half records, and valid ones that never read the answer. Genuine
    // commands sent meanwhile are still carried out, and the channel serves again afterwards.
    void floodOfHostileClientsLeavesGenuineCommandsThrough() {
        int ready[2];
        int done[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(done) == 0);
        const std::string path = bytesOf(socketPath());
        const pid_t child = ::fork();
        if (child == 0) {
            const std::vector<int> fds = test::openHostileClients(path, 1000);
            (void)!::write(ready[1], "1", 1);
            // The clients stay until the genuine command is through, however long that takes.
            ::close(done[1]);
            char end = 0;
            (void)!::read(done[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(done[0]);
        // The child ends once the pipe closes, also when a check below fails.
        bool released = false;
        const auto releaseClients = [&] {
            if (std::exchange(released, true))
                return;
            ::close(done[1]);
            ::waitpid(child, nullptr, 0);
            ::close(ready[0]);
        };
        const auto onFailure = qScopeGuard(releaseClients);
        char c = 0;
        QCOMPARE(::read(ready[0], &c, 1), ssize_t(1));
        bool sent = false;
        std::thread sender([&] { sent = send(socketPath(), encodeForwardRecord("-next"), 60000); });
        QTRY_VERIFY_WITH_TIMEOUT(m_received.contains("-next"), 60000);
        sender.join();
        QVERIFY(sent);
        for (const QString& text : m_received)
            QVERIFY2(text == "-next" || text == "-noread", qPrintable(text));
        releaseClients();
        bool again = false;
        std::thread after([&] { again = send(socketPath(), encodeForwardRecord("-last"), 10000); });
        QTRY_VERIFY_WITH_TIMEOUT(m_received.contains("-last"), 10000);
        after.join();
        QVERIFY(again);
    }

    // Connections that never send a byte, more of them than the channel serves at once, each
    // opened again as soon as it is dropped: a genuine second start meanwhile is carried out
    // while they still come. The bound is generous; the figure is bench_flood's.
    void genuineStartGetsPastSilentConnections() {
        int ready[2];
        int stop[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(stop) == 0);
        const std::string path = bytesOf(socketPath());
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(stop[1]);
            test::holdSilentClients(path, 200, 2 * CommandChannelServer::kMaxClients, ready[1],
                                    stop[0]);
            ::_exit(0);
        }
        ::close(stop[0]);
        ::close(ready[1]);
        const auto endFlood = qScopeGuard([&] {
            ::close(stop[1]);
            ::waitpid(child, nullptr, 0);
            ::close(ready[0]);
        });
        // The channel takes connections while the flood builds up.
        const auto readable = [](int fd) {
            pollfd p{fd, POLLIN, 0};
            return ::poll(&p, 1, 0) > 0;
        };
        QTRY_VERIFY_WITH_TIMEOUT(readable(ready[0]), 60000);
        std::atomic<bool> sent = false;
        std::thread sender([&] { sent = send(socketPath(), encodeForwardRecord("-next"), 20000); });
        const auto joinSender = qScopeGuard([&] { sender.join(); });
        // Before, a silent connection held its place for two seconds, and a genuine start waited
        // behind a queue of them.
        QTRY_VERIFY_WITH_TIMEOUT(m_received.contains("-next"), 1500);
        QCOMPARE(::waitpid(child, nullptr, WNOHANG), pid_t(0)); // still flooding
        QTRY_VERIFY(sent);
        QCOMPARE(m_received, QStringList{"-next"});
    }

    void staleSocketIsReplacedByTheLockHolder() {
        m_server.reset();
        // A killed copy leaves its socket file behind, with nobody listening.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray p = QFile::encodeName(socketPath());
        std::memcpy(addr.sun_path, p.constData(), size_t(p.size()));
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(socketPath()));
        CommandChannelServer again([this](const QString& t) { m_received << t; });
        QVERIFY(again.listen(socketPath()));
        std::thread sender([&] { send(socketPath(), encodeForwardRecord("-last"), 5000); });
        QTRY_COMPARE(m_received, QStringList{"-last"});
        sender.join();
    }
};

QTEST_GUILESS_MAIN(TestInstance)
#include "tst_instance.moc"
