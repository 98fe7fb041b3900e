// Work run in a copy of the process: its answer comes back whole; a crash, a failure or a hang
// gives no answer and leaves the caller running.
#include "platform/Isolated.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

using Work = std::function<QByteArray()>;
Q_DECLARE_METATYPE(Work)

namespace {

// runIsolated with a long bound; a copy whose exception got out to here ends with an empty
// answer, which the caller then sees.
std::optional<QByteArray> runGuarded(const Work& work, qint64 memoryBytes) {
    const pid_t self = ::getpid();
    try {
        return qarn::runIsolated(work, 60000, memoryBytes);
    } catch (...) {
        if (::getpid() != self)
            ::_exit(0);
        throw;
    }
}

} // namespace

class tst_Isolated : public QObject {
    Q_OBJECT
private slots:
    void answerOrNothing_data() {
        QTest::addColumn<Work>("work");
        QTest::addColumn<bool>("answers");
        QTest::addColumn<QByteArray>("answer");
        const QByteArray large(3 << 20, 'x'); // far more than a pipe holds at once
        QTest::newRow("answer") << Work([] { return QByteArray("svg"); }) << true
                                << QByteArray("svg");
        QTest::newRow("empty answer") << Work([] { return QByteArray(); }) << true << QByteArray();
        QTest::newRow("large answer") << Work([large] { return large; }) << true << large;
        QTest::newRow("crash") << Work([]() -> QByteArray {
            std::raise(SIGSEGV);
            return "never";
        }) << false << QByteArray();
        QTest::newRow("abort") << Work([]() -> QByteArray { std::abort(); }) << false
                               << QByteArray();
        QTest::newRow("failure") << Work([]() -> QByteArray { ::_exit(3); }) << false
                                 << QByteArray();
        QTest::newRow("hang") << Work([]() -> QByteArray {
            for (;;)
                ::pause();
        }) << false << QByteArray();
    }
    void answerOrNothing() {
        QFETCH(Work, work);
        QFETCH(bool, answers);
        QFETCH(QByteArray, answer);
        const std::optional<QByteArray> result = qarn::runIsolated(work, 300);
        QCOMPARE(result.has_value(), answers);
        if (answers)
            QCOMPARE(*result, answer);
    }

    // Work that takes more than its memory bound fails in the copy; within it, it answers.
    void memoryBound_data() {
        QTest::addColumn<qint64>("takes");
        QTest::addColumn<bool>("answers");
        QTest::newRow("within") << qint64(16 << 20) << true;
        QTest::newRow("past") << qint64(1LL << 30) << false;
    }
    void memoryBound() {
        QFETCH(qint64, takes);
        QFETCH(bool, answers);
        const auto work = [takes] {
            // Touched, so the pages are really taken.
            QByteArray block(takes, 'm');
            return block.right(1);
        };
        const std::optional<QByteArray> result = runGuarded(work, 256LL << 20);
        QCOMPARE(result.has_value(), answers);
        if (answers)
            QCOMPARE(*result, QByteArray("m"));
    }

    // An exception ends the copy there, as a failure; it never reaches the caller's frames.
    void exceptionEndsTheCopy() {
        const auto work = []() -> QByteArray { throw std::runtime_error("thrown in the copy"); };
        QCOMPARE(runGuarded(work, 0).has_value(), false);
    }
};

QTEST_GUILESS_MAIN(tst_Isolated)
#include "tst_isolated.moc"
