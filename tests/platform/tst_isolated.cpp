// Work run in a copy of the process: its answer comes back whole; a crash, a failure or a hang
// gives no answer and leaves the caller running.
#include "platform/Isolated.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

using Work = std::function<QByteArray()>;
Q_DECLARE_METATYPE(Work)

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
};

QTEST_GUILESS_MAIN(tst_Isolated)
#include "tst_isolated.moc"
