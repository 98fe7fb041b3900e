// Running the real player in tests.
#include "PlayerProcess.h"

#include "TestEnv.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace qarn::test {

namespace {

bool copyTree(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) {
            QDir().mkpath(dst);
        } else if (!QFile::copy(src, dst)) {
            return false;
        }
    }
    return true;
}

} // namespace

PlayerSandbox::PlayerSandbox() {
#ifdef QARN_PROGRAM_DIR
    m_ok = m_program.isValid() && m_runtime.isValid() &&
           copyTree(QStringLiteral(QARN_PROGRAM_DIR), m_program.path());
    ::chmod(QFile::encodeName(m_runtime.path()).constData(), 0700);
#endif
}

QProcessEnvironment PlayerSandbox::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_RUNTIME_DIR", m_runtime.path());
    env.remove("QT_QPA_PLATFORM");
    return env;
}

std::unique_ptr<QProcess> PlayerSandbox::start(const QStringList& args, const QString& workDir,
                                               QProcess::ProcessChannelMode channels) const {
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(environment());
    p->setProcessChannelMode(channels);
    if (!workDir.isEmpty())
        p->setWorkingDirectory(workDir);
    p->start(executable(), args);
    p->waitForStarted();
    return p;
}

QString pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QProcessEnvironment userEnvironment(const QString& home, const QString& runtimeDir) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("XDG_RUNTIME_DIR", runtimeDir);
    e.insert("HOME", home);
    e.remove("XDG_CONFIG_HOME");
    e.remove("QT_QPA_PLATFORM");
    return e;
}

QStringList xdotoolSearch(const QStringList& args) {
    // xdotool ends on an X error when a window of another client goes away while it walks the
    // tree (other tests run players on the same display): that walk says nothing of the windows
    // looked for, so it is made again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        QProcess x;
        x.start("xdotool", QStringList{"search"} + args);
        if (!x.waitForFinished(kPlayerWaitMs)) {
            x.kill();
            x.waitForFinished();
            continue;
        }
        if (!x.readAllStandardError().contains("X Error"))
            return QString::fromLatin1(x.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    return {};
}

QStringList visibleWindows(qint64 pid, const QString& title) {
    return xdotoolSearch(
        {"--all", "--onlyvisible", "--pid", QString::number(pid), "--name", '^' + title + '$'});
}

void closePlayer(QProcess& p) {
    p.terminate(); // closes the window the normal way
    QVERIFY(p.waitForFinished(kPlayerWaitMs));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), 0);
}

void pressKeys(const QString& window, const QString& keys) {
    // The window manager tells a window it is active before the keyboard's focus has followed;
    // a key sent in between goes to the window that had the focus.
    auto focused = [] {
        QProcess p;
        p.start("xdotool", {"getwindowfocus"});
        p.waitForFinished(kPlayerWaitMs);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    if (window.isEmpty()) {
        qWarning("no window to press %s in", qPrintable(keys));
        return;
    }
    const QDeadlineTimer deadline(kPlayerWaitMs);
    do {
        // A window gone (its player ending) takes no keys: nothing to wait for.
        if (QProcess::execute("xdotool", {"getwindowname", window}) != 0)
            return;
        QProcess::execute("xdotool", {"windowactivate", "--sync", window});
        if (QTest::qWaitFor([&] { return focused() == window; }, 2000))
            break;
    } while (!deadline.hasExpired());
    QProcess::execute("xdotool", {"key", keys});
}

void logThreads(qint64 pid) {
    if (pid <= 0 || findTool("gdb").isEmpty())
        return;
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start("gdb", {"-p", QString::number(pid), "-batch", "-ex", "thread apply all bt 15"});
    gdb.waitForFinished(kPlayerWaitMs);
    qInfo("threads of %lld:\n%s", pid, gdb.readAll().constData());
}

bool haveDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY");
}

} // namespace qarn::test
