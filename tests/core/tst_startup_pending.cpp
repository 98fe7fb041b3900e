// The start-up's pending steps: what a Play press, a forwarded command and a close do in each
// order they can come in.
#include "core/command/StartupPending.h"

#include <QtTest>

using namespace qarn;

namespace {

// Plays the events on a fresh state; each event's outcome, and what the end of the steps
// hands back, in the order they happen.
QStringList outcomes(const QStringList& events) {
    // A fresh StartupPending for each list of events, so rows cannot affect one another.
    StartupPending s;
    QStringList out;
    for (const QString& e : events) {
        if (e == u"create") {
            s.begin();
        } else if (e == u"create playing") {
            // Marks that an engine load must finish before begin, unlike plain create.
            s.awaitEngine();
            s.begin();
        } else if (e == u"window up") {
            // run is recorded only when windowUp reports that the steps may run now.
            if (s.windowUp())
                out << "run";
        } else if (e == u"loaded") {
            if (s.engineLoaded())
                out << "run";
        } else if (e == u"play") {
            out << (s.holdPlay() ? "play held" : "play now");
        } else if (e.startsWith(u"command ")) {
            // Drops the eight characters of "command " to leave the command text.
            const QString text = e.mid(8);
            out << text + (s.holdCommand(text) ? " held" : " now");
        } else if (e == u"close") {
            // Each close outcome is written as its own string, so a row can tell them apart.
            switch (s.close()) {
            case StartupPending::AtClose::Nothing:
                out << "close";
                break;
            case StartupPending::AtClose::RunSteps:
                out << "close: run";
                break;
            case StartupPending::AtClose::Finish:
                out << "close: finish";
                break;
            }
        } else if (e == u"done") {
            // finish hands back a held Play first and then the held commands in arrival order.
            const StartupPending::Held held = s.finish();
            if (held.play)
                out << "then play";
            for (const QString& c : held.commands)
                out << "then " + c;
        } else {
            // Aborts on an unknown event name, so a misspelt row fails instead of being skipped.
            qFatal("unknown event %s", qPrintable(e));
        }
    }
    return out;
}

} // namespace

class TestStartupPending : public QObject {
    Q_OBJECT
private slots:
    // The steps run once both window up and loaded have happened, in either order. A Play held
    // during loading comes back before any held command, even one that arrived earlier.
    void eventsInEachOrder_data() {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("window up before the module")
            << QStringList{"create playing", "window up", "loaded", "done"} << QStringList{"run"};
        QTest::newRow("module before the window")
            << QStringList{"create playing", "loaded", "window up", "done"} << QStringList{"run"};
        QTest::newRow("Play while the module loads")
            << QStringList{"create playing", "play", "window up", "loaded", "done"}
            << QStringList{"play held", "run", "then play"};
        QTest::newRow("Play once the steps run")
            << QStringList{"create playing", "window up", "loaded", "play"}
            << QStringList{"run", "play now"};
        QTest::newRow("Play while the last file is checked")
            << QStringList{"create", "play", "done"} << QStringList{"play now"};
        QTest::newRow("commands forwarded while pending, in their order")
            << QStringList{"create", "command a", "command b", "done", "command c"}
            << QStringList{"a held", "b held", "then a", "then b", "c now"};
        QTest::newRow("Play before a command that came first")
            << QStringList{"create playing", "command a", "play", "window up", "loaded", "done"}
            << QStringList{"a held", "play held", "run", "then play", "then a"};
        QTest::newRow("close while pending") << QStringList{"create", "command a", "close", "done"}
                                             << QStringList{"a held", "close: finish", "then a"};
        // After a close during loading, the later loaded and window up events record nothing.
        QTest::newRow("close while the module loads")
            << QStringList{"create playing", "play", "close", "done", "loaded", "window up"}
            << QStringList{"play held", "close: run", "then play"};
        QTest::newRow("close with the module loaded, before the window is up")
            << QStringList{"create playing", "loaded", "close", "done", "window up"}
            << QStringList{"close: run"};
        QTest::newRow("close after the start-up")
            << QStringList{"create", "done", "close"} << QStringList{"close"};
        // Without create, nothing is pending, so every event takes effect at once.
        QTest::newRow("a window made without its start-up")
            << QStringList{"command a", "play", "close"}
            << QStringList{"a now", "play now", "close"};
    }
    void eventsInEachOrder() {
        QFETCH(QStringList, events);
        QFETCH(QStringList, expected);
        QCOMPARE(outcomes(events), expected);
    }
};

QTEST_GUILESS_MAIN(TestStartupPending)
#include "tst_startup_pending.moc"
