// The first command-line argument of a starting player: what it opens and whether it plays.
#include "core/command/StartupArgument.h"

#include <QtTest>

using namespace qarn;

// Registers the enum so it can serve as a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(qarn::StartupArgument)

class TestStartupArgument : public QObject {
    Q_OBJECT
private slots:
    // Only the exact text -play reopens and plays. The empty string, -last and -next reopen
    // without playing. Any other text is a name to open and play, including a different case, a
    // trailing blank or pla.
    void argumentDecidesWhatStartsAndWhetherItPlays_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<StartupArgument>("kind");
        QTest::addColumn<bool>("plays");
        QTest::newRow("none") << "" << StartupArgument::Reopen << false;
        QTest::newRow("-last") << "-last" << StartupArgument::Reopen << false;
        QTest::newRow("-next") << "-next" << StartupArgument::Reopen << false;
        QTest::newRow("-play") << "-play" << StartupArgument::ReopenAndPlay << true;
        QTest::newRow("file") << "/music/a.mp3" << StartupArgument::Open << true;
        QTest::newRow("playlist") << "list.qpl" << StartupArgument::Open << true;
        QTest::newRow("address") << "http://example.org/s.mp3" << StartupArgument::Open << true;
        QTest::newRow("capital switch is a name") << "-Play" << StartupArgument::Open << true;
        QTest::newRow("switch with a blank is a name") << "-play " << StartupArgument::Open << true;
        QTest::newRow("the forwarded short form is a name")
            << "pla" << StartupArgument::Open << true;
    }
    void argumentDecidesWhatStartsAndWhetherItPlays() {
        QFETCH(QString, argument);
        QFETCH(StartupArgument, kind);
        QFETCH(bool, plays);
        QCOMPARE(classifyStartupArgument(argument), kind);
        // Whether the player plays at once depends only on the kind returned for the argument.
        QCOMPARE(playsAtOnce(classifyStartupArgument(argument)), plays);
    }
};

QTEST_GUILESS_MAIN(TestStartupArgument)
#include "tst_startup_argument.moc"
