// Running the real player in tests: a private copy of the program folder, a private runtime
// folder, and finding its windows on the X display.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Waits by the clock until the expression holds, then checks it. QTRY_* counts its tries, so
// an expression that runs a tool (xdotool, a reader's probe) stretched its bound many times
// over, past the test function's own limit.
#define QARN_TRY_VERIFY(expr, ms)                                                                  \
    do {                                                                                           \
        const bool qarnHeld = QTest::qWaitFor([&] { return bool(expr); }, ms);                     \
        QVERIFY2(qarnHeld, #expr);                                                                 \
    } while (false)
#define QARN_TRY_COMPARE(actual, expected, ms)                                                     \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, ms);                         \
        QCOMPARE(actual, expected);                                                                \
    } while (false)

namespace qarn::test {

// How long a test waits for the real player to do what it was asked (show a window, react to a
// click or a command, end): a bound for a failure on a loaded machine, not a speed it is held to.
constexpr int kPlayerWaitMs = 60000;

class PlayerSandbox {
public:
    PlayerSandbox();
    bool isValid() const { return m_ok; }
    // The program folder copy (executable, data) and the runtime folder the copies share.
    QString programDir() const { return m_program.path(); }
    QString runtimeDir() const { return m_runtime.path(); }
    QString executable() const { return m_program.path() + "/qarn-player"; }

    // Starts a copy with the sandbox's environment; its standard error goes to the test's
    // unless the channels say otherwise.
    std::unique_ptr<QProcess>
    start(const QStringList& args, const QString& workDir = {},
          QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel) const;
    QProcessEnvironment environment() const;

private:
    QTemporaryDir m_program;
    QTemporaryDir m_runtime;
    bool m_ok = false;
};

// This environment as a user with only this home folder and runtime folder has it: no settings
// folder of the test's own, and the platform the desktop gives.
QProcessEnvironment userEnvironment(const QString& home, const QString& runtimeDir);

// The windows `xdotool search <args>` finds, from a search that saw the whole tree.
QStringList xdotoolSearch(const QStringList& args);

// Visible top-level windows of a process with exactly this title (xdotool).
QStringList visibleWindows(qint64 pid, const QString& title = "Qarn_player");

// pactl's output for these arguments, trimmed; empty when the sound server does not answer.
QString pactl(const QStringList& args);

// Ends a copy the way closing its window does, and checks it ended cleanly (exit code 0).
void closePlayer(QProcess& p);
// Activates the window and, once the keyboard's focus is there, types keys (xdotool's names).
void pressKeys(const QString& window, const QString& keys);
// Where each thread of a running copy stands (gdb, when installed), into the test's log: tells a
// copy that waits on something from one that never got what the test sent.
void logThreads(qint64 pid);
// True when an X display is there to run the real program on.
bool haveDisplay();

} // namespace qarn::test
