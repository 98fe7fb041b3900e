// The player as a screen reader meets it (AT-SPI on a bus of the test's own, read by Debian's
// pyatspi as Orca reads it) and as a user without a mouse drives it (keys by xdotool).
#include "MediaFixtures.h"
#include "PlayerProcess.h"
#include "PrivateBus.h"
#include "TestEnv.h"

#include <QRegularExpression>
#include <QtTest>

using namespace qarn::test;

namespace {

const QString kPython = QStringLiteral("/usr/bin/python3");
const QString kLauncher = QStringLiteral("/usr/libexec/at-spi-bus-launcher");
const QString kProbe = QStringLiteral(QARN_SOURCE_DIR "/tests/app/atspi_probe.py");

struct Accessible {
    QString role, name, description, value, states;
};

// The controls a reader must find: role, name in each language, and for the bars what their
// value reads as (a pattern; empty: not checked).
struct Expected {
    const char* role;
    const char* english;
    const char* russian;
    const char* description = "";
};
const Expected kControls[] = {
    {"push button", "Play file", "Играть файл"},
    {"push button", "Stop playing", "Остановить проигрование"},
    {"push button", "Select file to play", "Выбрать файл"},
    {"push button", "CD eject/close", "CD вынуть/вставить"},
    {"push button", "Previous track", "Предыдущий трек"},
    {"push button", "Next track", "Следующий трек"},
    {"push button", "Volume", "Громкость"},
    {"push button", "Transparent", "Прозрачность"},
    {"push button", "Turn repeat on", "Включить повтор"},
    {"push button", "Minimize", "Свернуть"},
    {"push button", "Exit", "Выход"},
    {"slider", "Position", "Позиция", "^0:00 (of|из) 1:00$"},
    {"slider", "Volume", "Громкость", "^\\d+ %$"},
    {"slider", "Opacity", "Непрозрачность", "^100 %$"},
    {"list", "Playlist", "Плейлист"},
};

} // namespace

class TestE2eAccessibility : public QObject {
    Q_OBJECT
    PrivateBus m_bus;
    QProcess m_launcher;
    QTemporaryDir m_media;
    QString m_wav;

    QProcessEnvironment env(const PlayerSandbox& box) const {
        QProcessEnvironment e = box.environment();
        e.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        e.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        e.remove("NO_AT_BRIDGE");
        return e;
    }
    QStringList probe(const PlayerSandbox& box, const QStringList& args, int* code = nullptr) {
        QProcess p;
        p.setProcessEnvironment(env(box));
        p.start(kPython, QStringList{kProbe} + args);
        p.waitForFinished(kPlayerWaitMs);
        if (code)
            *code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
    QList<Accessible> tree(const PlayerSandbox& box, qint64 pid) {
        QList<Accessible> all;
        for (const QString& line : probe(box, {"tree", QString::number(pid)})) {
            const QStringList f = line.split('\t');
            if (f.size() == 6)
                all << Accessible{f[1], f[2], f[3], f[4], f[5]};
        }
        return all;
    }
    static const Accessible* find(const QList<Accessible>& all, const QString& role,
                                  const QString& name) {
        for (const Accessible& a : all)
            if (a.role == role && a.name == name)
                return &a;
        return nullptr;
    }
    // The object as the reader finds it now; an empty one when there is none.
    Accessible lookup(const PlayerSandbox& box, qint64 pid, const QString& role,
                      const QString& name) {
        const QList<Accessible> all = tree(box, pid);
        const Accessible* a = find(all, role, name);
        return a ? *a : Accessible{};
    }
    QString focused(const PlayerSandbox& box, qint64 pid) {
        const QStringList lines = probe(box, {"focused", QString::number(pid)});
        return lines.isEmpty() ? QString() : lines.first().section('\t', 2, 2);
    }
    std::unique_ptr<QProcess> start(const PlayerSandbox& box, bool english) {
        writeBytes(box.programDir() + "/qarn-player.INI",
                   "[Init]\nEngLang=" + QByteArray(english ? "1" : "0") +
                       "\nLastFile=" + QFile::encodeName(m_wav) + "\n[Form]\nLeft=40\nTop=40\n");
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env(box));
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(box.executable(), {});
        p->waitForStarted();
        return p;
    }
    // Keys to a window made active first: other tests' windows come and go on the display.
    // An empty window: to whatever holds the keyboard (an open menu grabs it).
    static void key(const QString& window, const QStringList& keys) {
        QStringList args;
        if (!window.isEmpty())
            args << "windowactivate"
                 << "--sync" << window;
        QProcess p;
        p.start("xdotool", args + QStringList{"key", "--delay", "50"} + keys);
        p.waitForFinished(kPlayerWaitMs);
    }

private slots:
    void initTestCase() {
        ensurePrivateRuntimeDir();
        if (!haveDisplay())
            QSKIP("needs the test X server");
        if (!QFile::exists(kLauncher) || QProcess::execute(kPython, {"-c", "import pyatspi"}) != 0)
            QSKIP("needs at-spi2-core and python3-pyatspi (the test command installs them)");
        QVERIFY2(m_bus.start(), qPrintable(m_bus.errorString()));
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("DBUS_SESSION_BUS_ADDRESS", m_bus.address());
        m_launcher.setProcessEnvironment(e);
        m_launcher.setProcessChannelMode(QProcess::ForwardedChannels);
        m_launcher.start(kLauncher, {"--launch-immediately"});
        QVERIFY(m_launcher.waitForStarted());
        m_wav = writeWav(m_media.filePath("tone.wav"), 60000);
    }
    void cleanupTestCase() {
        m_launcher.terminate();
        if (!m_launcher.waitForFinished(10000))
            m_launcher.kill();
        m_bus.stop();
    }

    void everyControlIsNamedInTheLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("English") << true;
        QTest::newRow("Russian") << false;
    }
    void everyControlIsNamedInTheLanguage() {
        QFETCH(bool, english);
        PlayerSandbox box;
        auto player = start(box, english);
        const QString play = english ? "Play file" : "Играть файл";
        QList<Accessible> all;
        QARN_TRY_VERIFY(find(all = tree(box, player->processId()), "push button", play),
                        kPlayerWaitMs);
        // The reopened file's length is known once its check answers.
        const QString position = english ? "Position" : "Позиция";
        const bool known = QTest::qWaitFor(
            [&] {
                return lookup(box, player->processId(), "slider", position)
                    .description.endsWith("1:00");
            },
            kPlayerWaitMs);
        if (!known) {
            qInfo("position reads \"%s\"",
                  qPrintable(lookup(box, player->processId(), "slider", position).description));
            logThreads(player->processId());
        }
        QVERIFY(known);
        all = tree(box, player->processId());
        for (const Expected& c : kControls) {
            const QString name = QString::fromUtf8(english ? c.english : c.russian);
            const Accessible* a = find(all, c.role, name);
            QVERIFY2(a, qPrintable(QStringLiteral("no %1 named \"%2\"").arg(c.role, name)));
            if (*c.description)
                QVERIFY2(QRegularExpression(c.description).match(a->description).hasMatch(),
                         qPrintable(name + " reads \"" + a->description + '"'));
        }
        // Pause lies under Play until playing: a reader is not offered both.
        const Accessible* pause = find(all, "push button", english ? "Pause playing" : "Пауза");
        QVERIFY(pause && !pause->states.contains("showing"));
        closePlayer(*player);
    }

    // A reader's press plays; the button then says Pause and the reader is told, once, not at
    // every tick of the playing file.
    void pressingThroughTheReaderPlaysAndIsAnnounced() {
        PlayerSandbox box;
        auto player = start(box, true);
        const QString pid = QString::number(player->processId());
        QARN_TRY_VERIFY(
            !lookup(box, player->processId(), "push button", "Play file").role.isEmpty(),
            kPlayerWaitMs);
        QProcess events;
        events.setProcessEnvironment(env(box));
        events.start(kPython, {kProbe, "events", pid, "6"});
        QVERIFY(events.waitForReadyRead(kPlayerWaitMs));
        QVERIFY(events.readLine().startsWith("listening"));
        int code = -1;
        probe(box, {"press", pid, "Play file"}, &code);
        QCOMPARE(code, 0);
        QARN_TRY_VERIFY(lookup(box, player->processId(), "push button", "Pause playing")
                            .states.contains("showing"),
                        kPlayerWaitMs);
        QVERIFY(events.waitForFinished(kPlayerWaitMs));
        const QStringList heard =
            QString::fromUtf8(events.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        qInfo() << "heard:" << heard;
        QVERIFY2(
            heard.contains("object:property-change:accessible-name\tpush button\tPause playing"),
            qPrintable(heard.join(" | ")));
        // Seconds of ticks: the bars' values change every tick, the names only with the state.
        QVERIFY2(heard.size() <= 8, qPrintable(heard.join(" | ")));
        closePlayer(*player);
    }

    // Without a mouse: Tab goes round the controls in reading order; Space plays; the arrows
    // seek and set the volume; the context menu opens from the keyboard; the accessories, the
    // help and About open and close; a file is opened by its name.
    void theKeyboardReachesEverything() {
        PlayerSandbox box;
        auto player = start(box, true);
        const qint64 pid = player->processId();
        QStringList shown;
        QARN_TRY_VERIFY(!(shown = visibleWindows(pid)).isEmpty(), kPlayerWaitMs);
        const QString main = shown.first();
        QARN_TRY_VERIFY(!lookup(box, pid, "push button", "Play file").role.isEmpty(),
                        kPlayerWaitMs);
        const QStringList order{"Play file",      "Stop playing",   "Select file to play",
                                "CD eject/close", "Previous track", "Next track",
                                "Position",       "Volume",         "Transparent",
                                "Turn repeat on", "Minimize",       "Exit",
                                "Playlist"};
        QStringList walked;
        for (int i = 0; i < 2 * order.size() && walked.count("Play file") < 2; ++i) {
            key(main, {"Tab"});
            QString now;
            QARN_TRY_VERIFY(!(now = focused(box, pid)).isEmpty(), kPlayerWaitMs);
            if (walked.contains("Play file") || now == "Play file")
                walked << now;
        }
        QCOMPARE(walked.mid(0, order.size()), order);

        // Focus on Play: Space plays, and the keyboard stays on the button.
        QCOMPARE(focused(box, pid), QStringLiteral("Play file"));
        key(main, {"space"});
        QARN_TRY_COMPARE(focused(box, pid), QStringLiteral("Pause playing"), kPlayerWaitMs);
        // To the position bar: Right seeks 5 s on.
        key(main, {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"});
        QARN_TRY_COMPARE(focused(box, pid), QStringLiteral("Position"), kPlayerWaitMs);
        const int from = lookup(box, pid, "slider", "Position").value.toInt();
        key(main, {"Right", "Right"});
        QARN_TRY_VERIFY(lookup(box, pid, "slider", "Position").value.toInt() >= from + 10000,
                        kPlayerWaitMs);
        // The volume picture shows its bar and hands it the keys: Left lowers by 5 %.
        key(main, {"Tab", "space"});
        QARN_TRY_COMPARE(focused(box, pid), QStringLiteral("Volume"), kPlayerWaitMs);
        const Accessible volume = lookup(box, pid, "slider", "Volume");
        QVERIFY(volume.states.contains("focused"));
        const int level = volume.value.toInt();
        key(main, {"Left"});
        QARN_TRY_COMPARE(lookup(box, pid, "slider", "Volume").value.toInt(), qMax(0, level - 3277),
                         kPlayerWaitMs);

        // The player's other windows: a menu, an accessory, a box, a dialog.
        const QStringList alone = xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)});
        auto other = [&] {
            for (const QString& w : xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)}))
                if (!alone.contains(w))
                    return w;
            return QString();
        };
        auto opened = [&] { return !other().isEmpty(); };
        // The context menu from the keyboard (a popup: readers follow it by its focus events, not
        // in the tree), and Escape closes it.
        key(main, {"shift+F10"});
        QARN_TRY_VERIFY(opened(), kPlayerWaitMs);
        key({}, {"Escape"});
        QARN_TRY_VERIFY(!opened(), kPlayerWaitMs);
        // The notes and the calculator come and go by their keys.
        for (const char* k : {"F2", "F3"}) {
            key(main, {k});
            QARN_TRY_VERIFY(opened(), kPlayerWaitMs);
            key(main, {k});
            QARN_TRY_VERIFY(!opened(), kPlayerWaitMs);
        }
        // The picture viewer, closed as any window is (the window manager's Alt+F4).
        key(main, {"F4"});
        QString window;
        QARN_TRY_VERIFY(!(window = other()).isEmpty(), kPlayerWaitMs);
        key(window, {"alt+F4"});
        QARN_TRY_VERIFY(!opened(), kPlayerWaitMs);
        // About, from the menu by its letters; Escape closes it.
        key(main, {"shift+F10", "h", "a"});
        QARN_TRY_VERIFY(!(window = other()).isEmpty() &&
                            !lookup(box, pid, "push button", "OK").role.isEmpty(),
                        kPlayerWaitMs);
        key(other(), {"Escape"});
        QARN_TRY_VERIFY(!opened(), kPlayerWaitMs);
        // The help panel: F1 opens it, Escape from its text leaves it.
        auto helpShown = [&] {
            for (const Accessible& a : tree(box, pid))
                if (a.role == "text" && a.name == "Help" && a.states.contains("showing"))
                    return true;
            return false;
        };
        key(main, {"F1"});
        QARN_TRY_VERIFY(helpShown(), kPlayerWaitMs);
        key(main, {"Escape"});
        QARN_TRY_VERIFY(!helpShown(), kPlayerWaitMs);
        // A file chosen by name: Ctrl+O, the name typed, Enter: it is added to the list.
        const QString second = writeWav(m_media.filePath("second.wav"), 60000);
        key(main, {"ctrl+o"});
        QARN_TRY_VERIFY(!(window = other()).isEmpty(), kPlayerWaitMs);
        QProcess::execute("xdotool",
                          {"windowactivate", "--sync", window, "type", "--delay", "20", second});
        // The first Enter may only close the name's completion list (a window of its own).
        for (int i = 0; i < 3 && opened(); ++i) {
            const qsizetype open =
                xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)}).size();
            key({}, {"Return"});
            QARN_TRY_VERIFY(xdotoolSearch({"--onlyvisible", "--pid", QString::number(pid)}).size() <
                                open,
                            kPlayerWaitMs);
        }
        QVERIFY(!opened());
        QARN_TRY_VERIFY(!lookup(box, pid, "list item", "second.wav").role.isEmpty(), kPlayerWaitMs);
        closePlayer(*player);
    }
};

QTEST_GUILESS_MAIN(TestE2eAccessibility)
#include "tst_e2e_accessibility.moc"
