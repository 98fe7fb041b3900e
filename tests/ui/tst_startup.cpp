// Start-up paths, the close sequence and the playlist commands, run on the real window and device.
#include "Boxes.h"
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "core/language/Bilingual.h"
#include "core/paths/PathBytes.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistModel.h"
#include "core/settings/ProfileFile.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "platform/SystemVolume.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"
#include "ui/window/FormOfQarn.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// This process's child of that name, or 0.
pid_t childNamed(const QByteArray& name) {
    // Reads every entry of /proc; entries that have no stat file to open are skipped.
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, the last ')' ends it.
        const QByteArray line = stat.readAll();
        // The last ')' is used because the command name may itself hold ')' or spaces.
        const qsizetype close = line.lastIndexOf(')');
        // Example: "123 (qarn-probe) S 456 ..." gives rest = ["S", "456", ...], so rest[1] is the
        // parent pid compared with getpid().
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        // close > 0 rejects a line with no ')' (lastIndexOf gives -1); the name is the text
        // between the first '(' and the last ')'.
        if (close > 0 && line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == name &&
            rest.size() > 1 && rest[1].toLongLong() == ::getpid())
            return pid_t(pid.toLongLong());
    }
    return 0;
}

} // namespace

// Each test gets a fresh temporary folder as the program folder, holding three two-second wavs.
// The settings file and Last.qpl live there too, so anything written before create() is what the
// window reads at start.
class TestStartup : public QObject {
    Q_OBJECT
    std::unique_ptr<QTemporaryDir> m_dir;
    QString a, b, c; // three playable files
    std::unique_ptr<TFormOfQarn> w;

    QString dir() const { return m_dir->path(); }
    // The settings file path comes from the program file path, which follows the program folder
    // set in init.
    QString ini() const { return qarn::settingsFilePath(qarn::programFilePath()); }
    QString qpl(const QString& name, const QStringList& paths) {
        const QString p = dir() + '/' + name;
        qarn::writeQpl(p, paths);
        return p;
    }
    // Returns only once the start-up check or load has finished, or fails after kStartupWaitMs.
    void create(const QString& argument) {
        qarn::StartupInputs inputs;
        inputs.argument = argument;
        w = std::make_unique<TFormOfQarn>(inputs);
        // The playlist is filled once the window is up, the file's check or load done.
        QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
    }
    // Stops where the start-up's file is named but its check has not answered yet.
    void startWithoutWaiting(const QString& argument) {
        qarn::StartupInputs inputs;
        inputs.argument = argument;
        w = std::make_unique<TFormOfQarn>(inputs);
        // A single pass of events lets the window come up. The test then requires the check to
        // still be pending, so a test cannot silently run in the wrong order if the answer came
        // early.
        QCoreApplication::processEvents();
        QVERIFY(w->startupPending());
    }
    // The close event is sent without destroying the window, so tests can still read w after the
    // close; cleanup resets it.
    void closeWindow() {
        QCloseEvent e;
        QCoreApplication::sendEvent(w.get(), &e);
    }

private slots:
    void initTestCase() { qarn::test::prepareWindowTests(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        // Set before anything is written, so ini() and Last.qpl resolve inside this test's folder.
        qarn::setProgramDir(dir());
        a = qarn::test::writeWav(dir() + "/a.wav", 2000);
        b = qarn::test::writeWav(dir() + "/b b.wav", 2000, 660);
        c = qarn::test::writeWav(dir() + "/c.wav", 2000, 880);
        qarn::test::shownBoxes().clear();
    }
    void cleanup() {
        w.reset();
        // A stored name that is not UTF-8 is a file QTemporaryDir cannot remove.
        qarn::test::removeTree(dir());
    }

    // Rows use letters: startupPaths maps A, B, C and SAMPLE to real paths, and "Q" or "QU" to a
    // playlist it writes.
    void startupPaths_data() {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QStringList>("lastQpl"); // "-" in first place: no Last.qpl
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("playing");
        const QByteArray save = "[Init]\nSavePlayList=1\n";
        const QStringList none{"-"};
        QTest::newRow("media file plays")
            << "A" << QByteArray() << none << QStringList{"A"} << true << true;
        QTest::newRow("playlist file plays its first")
            << "Q" << QByteArray() << none << QStringList{"B", "A", "C"} << true << true;
        // "QU" becomes list.QPL; the upper-case extension is not read as a playlist, so nothing is
        // listed and nothing opens.
        QTest::newRow("capital .QPL is media")
            << "QU" << QByteArray() << none << QStringList{} << false << false;
        QTest::newRow("missing media file")
            << "/nowhere/x.mp3" << QByteArray() << none << QStringList{} << false << false;
        // Without an argument, LastFile is listed and opened but not played.
        QTest::newRow("no argument: last file opened") << "" << QByteArray("[Init]\nLastFile=C\n")
                                                       << none << QStringList{"C"} << true << false;
        QTest::newRow("-next is like no argument") << "-next" << QByteArray("[Init]\nLastFile=C\n")
                                                   << none << QStringList{"C"} << true << false;
        QTest::newRow("-play plays the last file") << "-play" << QByteArray("[Init]\nLastFile=C\n")
                                                   << none << QStringList{"C"} << true << true;
        // A missing LastFile is still listed as the only entry but is not opened.
        QTest::newRow("missing last file listed, not opened")
            << "" << QByteArray("[Init]\nLastFile=/gone/x.wav\n") << none
            << QStringList{"/gone/x.wav"} << false << false;
        // An empty LastFile value gives one empty entry rather than an empty list.
        QTest::newRow("empty last file")
            << "" << QByteArray("[Init]\nLastFile=\n") << none << QStringList{""} << false << false;
        // With no settings file at all, defaultLastFile for the program folder is listed, and it
        // does not open.
        QTest::newRow("no settings: the sample tune")
            << "" << QByteArray() << none << QStringList{"SAMPLE"} << false << false;
        // With SavePlayList=1, the saved Last.qpl is what fills the list.
        QTest::newRow("Last.qpl opened")
            << "" << save << QStringList{"B", "C"} << QStringList{"B", "C"} << true << false;
        QTest::newRow("Last.qpl with -play")
            << "-play" << save << QStringList{"B", "C"} << QStringList{"B", "C"} << true << true;
        // SavePlayList=1 without a Last.qpl leaves an empty list; even -play opens nothing, and no
        // box is shown.
        QTest::newRow("Last.qpl missing")
            << "-play" << save << none << QStringList{} << false << false;
    }
    void startupPaths() {
        QFETCH(QString, argument);
        QFETCH(QByteArray, settings);
        QFETCH(QStringList, lastQpl);
        QFETCH(QStringList, expected);
        QFETCH(bool, open);
        QFETCH(bool, playing);
        // Any other text passes through unchanged, such as "/nowhere/x.mp3", "" or "-play".
        auto real = [&](QString s) {
            return s == "A"        ? a
                   : s == "B"      ? b
                   : s == "C"      ? c
                   : s == "SAMPLE" ? qarn::defaultLastFile(dir())
                                   : s;
        };
        QByteArray settingsText = settings;
        // c is only known at run time, so "LastFile=C" is rewritten to c's UTF-8 path;
        // "LastFile=/gone/x.wav" contains no "=C" and is left as is.
        settingsText.replace("LastFile=C", "LastFile=" + c.toUtf8());
        // Rows with empty settings write no settings file, which is the "no settings" case.
        if (!settingsText.isEmpty())
            qarn::test::writeBytes(ini(), settingsText);
        // {"-"} is the marker for not writing a Last.qpl at all.
        if (lastQpl != QStringList{"-"}) {
            QStringList paths;
            for (const QString& p : lastQpl)
                paths << real(p);
            qpl("Last.qpl", paths);
        }
        if (argument == "Q")
            argument = qpl("list.qpl", {b, a, c});
        else if (argument == "QU")
            argument = qpl("list.QPL", {b, a, c});
        else
            argument = real(argument);
        QStringList want;
        for (const QString& p : expected)
            want << real(p);

        create(argument);
        QCOMPARE(w->PathList(), want);
        QCOMPARE(w->Playlist->rowCount(), want.size());
        QCOMPARE(w->MediaPlayer1->isOpen(), open);
        QCOMPARE(w->IsPlaying, playing);
        QCOMPARE(!w->Pause->isHidden(), playing);
        // Only an opened start makes entry 0 current and puts the first entry on the device.
        if (open) {
            QCOMPARE(w->CurrentIndex(), 0);
            QCOMPARE(w->MediaPlayer1->FileName(), want.first());
            QCOMPARE(w->TrackBar1->maximum(), int(w->MediaPlayer1->Length()));
        }
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // The last file is only checked at start; what comes before the answer must not lose it.
    void playPressedWhileTheLastFileIsCheckedPlaysIt() {
        // Play is pressed while the LastFile check has not answered. It must play at once, and
        // still be playing with a real slider range after the answer.
        qarn::test::writeBytes(ini(), "[Init]\nLastFile=" + c.toUtf8() + "\n");
        startWithoutWaiting(QString());
        w->PlayClick();
        QVERIFY(w->IsPlaying);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
        QVERIFY(w->IsPlaying);
        QCOMPARE(w->CurrentIndex(), 0);
        // A positive maximum shows that the length arrived with the answer.
        QVERIFY(w->TrackBar1->maximum() > 0);
        QCOMPARE(w->TrackBar1->maximum(), int(w->MediaPlayer1->Length()));
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // A starved machine can keep the check from answering in time: the last file is still
    // named open, not taken for one that does not open, and the engine opens it when it is
    // played (the length shows then).
    void lastFileWhoseCheckDoesNotAnswerInTimeIsOpened() {
        // The check's child process is stopped with SIGSTOP, so the start must finish without its
        // answer.
        qarn::test::writeBytes(ini(), "[Init]\nLastFile=" + c.toUtf8() + "\n");
        startWithoutWaiting(QString());
        // The check runs in a child of this process named qarn-probe, found through /proc while
        // the check is pending.
        const pid_t probe = childNamed("qarn-probe");
        QVERIFY(probe > 0);
        QCOMPARE(::kill(probe, SIGSTOP), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
        QVERIFY(w->MediaPlayer1->isOpen());
        QCOMPARE(w->CurrentIndex(), 0);
        // No length is known because the stopped child never answered; PlayClick below is what
        // sets the slider range.
        QCOMPARE(w->MediaPlayer1->knownLength(), std::nullopt);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
        w->PlayClick();
        QVERIFY(w->IsPlaying);
        QCOMPARE(w->TrackBar1->maximum(), int(w->MediaPlayer1->Length()));
        QVERIFY(w->TrackBar1->maximum() > 0);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // A forward received during the check is not acted on at once (the list still holds only c).
    // Once the check ends it is appended at index 1 and played.
    void forwardArrivingDuringTheCheckActsAfterIt() {
        qarn::test::writeBytes(ini(), "[Init]\nLastFile=" + c.toUtf8() + "\n");
        startWithoutWaiting(QString());
        w->OnWM_COPYDATA('"' + a + '"');
        QCOMPARE(w->PathList(), QStringList{c});
        QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
        QCOMPARE(w->PathList(), (QStringList{c, a}));
        QCOMPARE(w->CurrentIndex(), 1);
        QCOMPARE(w->MediaPlayer1->FileName(), a);
        QVERIFY(w->IsPlaying);
    }

    // Closed before the check answers: the forwarded file still becomes the last file.
    void forwardArrivingDuringTheCheckIsKeptAtAClose() {
        // Closing while the check is still pending must still store the forwarded file as
        // LastFile.
        qarn::test::writeBytes(ini(), "[Init]\nLastFile=" + c.toUtf8() + "\n");
        startWithoutWaiting(QString());
        w->OnWM_COPYDATA('"' + a + '"');
        closeWindow();
        // The default "x" makes a missing key fail the comparison.
        QCOMPARE(qarn::loadProfile(ini()).readString(u"Init", u"LastFile", "x"), a);
    }

    // A last file that does not open: listed, not current, no box until it is played.
    void lastFileThatFailsToOpen_data() {
        QTest::addColumn<bool>("playBeforeTheAnswer");
        QTest::newRow("played after the check") << false;
        QTest::newRow("played during the check") << true;
    }
    // bad.mp3 is 4000 identical bytes, not audio. Both rows must end with the English cannot-play
    // box, the entry listed, no current index and nothing open or playing.
    void lastFileThatFailsToOpen() {
        QFETCH(bool, playBeforeTheAnswer);
        const QString bad = dir() + "/bad.mp3";
        qarn::test::writeBytes(bad, QByteArray(4000, '\x5A'));
        qarn::test::writeBytes(ini(), "[Init]\nLastFile=" + bad.toUtf8() + "\n");
        if (playBeforeTheAnswer) {
            startWithoutWaiting(QString());
            w->PlayClick();
            QTRY_VERIFY_WITH_TIMEOUT(!w->startupPending(), qarn::test::kStartupWaitMs);
        } else {
            create(QString());
            // Failing to open at start shows no box; only pressing Play does.
            QVERIFY(qarn::test::shownBoxes().isEmpty());
            w->PlayClick();
        }
        // pick(true) selects the English text, since the window starts in English here.
        QCOMPARE(qarn::test::shownBoxes(), QStringList{qarn::msg::kCannotPlay.pick(true)});
        QCOMPARE(w->PathList(), QStringList{bad});
        QCOMPARE(w->CurrentIndex(), -1);
        QVERIFY(!w->MediaPlayer1->isOpen());
        QVERIFY(!w->IsPlaying);
    }

    // The relative argument is resolved against the current folder, set to the test folder, and
    // listed as the absolute path a.
    void relativeArgumentIsKeptAsTheFileItNamed() {
        QDir::setCurrent(dir());
        create("a.wav");
        QCOMPARE(w->PathList(), QStringList{a});
        QVERIFY(w->IsPlaying);
    }

    // "Left= 0x30" and "Top=$20" read as 48 and 32. Transparent=5 gives a TrackBar2 value of 15.
    // Random=2 counts as checked, EngLang=0 selects Russian, and a missing theme folder falls back
    // to thems/default under the program folder.
    void settingsAreReadIntoTheWindow() {
        qarn::test::writeBytes(ini(),
                               "[Form]\nTop=$20\nLeft= 0x30\nTransparent=5\n[Init]\nRepeat=1\n"
                               "Random=2\nHidePl=0\nEngLang=0\n[Color]\nTheme=/nowhere/\n");
        create(QString());
        QCOMPARE(w->pos(), QPoint(48, 32));
        QCOMPARE(w->TrackBar2->value(), 15);
        QVERIFY(w->Repeat->isChecked());
        QVERIFY(w->RepeatT->isVisibleTo(w.get()) && w->RepeatF->isHidden());
        QVERIFY(w->Randomplay1->isChecked());
        QVERIFY(!w->Hideplaylistifinactive1->isChecked());
        QVERIFY(!w->GetLanguage());
        QVERIFY(w->Russian1->isChecked());
        QCOMPARE(w->ThemePath, dir() + "/thems/default/");
    }

    // A save killed in an earlier run left these; the start removes them, and only them.
    void startRemovesTheTemporariesOfKilledSaves() {
        // Temporaries named "." + file name + "." + eight hex digits + ".tmp" for the settings
        // file and Last.qpl. The .notes.txt one follows the same pattern for another file and must
        // survive.
        const QStringList stale{'.' + QFileInfo(ini()).fileName() + ".0000beef.tmp",
                                ".Last.qpl.12345678.tmp"};
        for (const QString& n : stale + QStringList{".notes.txt.12345678.tmp"})
            qarn::test::writeBytes(dir() + '/' + n, "half a save");
        create(QString());
        for (const QString& n : stale)
            QVERIFY(!QFileInfo::exists(dir() + '/' + n));
        QVERIFY(QFileInfo::exists(dir() + "/.notes.txt.12345678.tmp"));
    }

    // The leading "; kept" comment line must survive the rewrite. The close stores the moved
    // position, Repeat, LastFile a, EngLang true, and a Last.qpl holding a then b.
    void closeWritesSettingsAndLastPlaylist() {
        qarn::test::writeBytes(ini(), "; kept\n[Init]\nSavePlayList=1\n");
        create(a);
        w->Playlist->AppendPath(b);
        w->move(77, 66);
        w->Repeat->setChecked(true);
        closeWindow();
        QVERIFY(qarn::test::shownBoxes().isEmpty());
        const qarn::ProfileFile f = qarn::loadProfile(ini());
        QCOMPARE(f.readInteger(u"Form", u"Left", 0), 77);
        QCOMPARE(f.readInteger(u"Form", u"Top", 0), 66);
        QCOMPARE(f.readBool(u"Init", u"Repeat", false), true);
        QCOMPARE(f.readString(u"Init", u"LastFile", "x"), a);
        QCOMPARE(f.readBool(u"Init", u"EngLang", false), true);
        QVERIFY(f.toBytes().startsWith("; kept\n"));
        QCOMPARE(qarn::readQpl(dir() + "/Last.qpl"), (QStringList{a, b}));
    }

    // Files whose content the player must keep, and a stored position it must not: "D" stands
    // for the test's folder, "W" for a playable file named in Windows-1251 ("Привет.wav").
    void troublesomeStoredFiles_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QByteArray>("lastQpl");
        QTest::addColumn<QString>("added");           // an entry added while running
        QTest::addColumn<QByteArray>("expectedQpl");  // Last.qpl after the close
        QTest::addColumn<QByteArray>("expectedLine"); // a line the settings keep
        QTest::addColumn<bool>("opened");             // the first entry is open
        const QByteArray save = "[Init]\nSavePlayList=1\n";
        // The non-UTF-8 entry is played and written back to Last.qpl with the same bytes and CRLF
        // endings.
        QTest::newRow("entry not UTF-8 kept and played")
            << save << QByteArray("W\r\nD/a.wav\r\n") << QString() << QByteArray("W\r\nD/a.wav\r\n")
            << QByteArray() << true;
        QTest::newRow("LastFile not UTF-8 kept and opened")
            << QByteArray("[Init]\nLastFile=W\n") << QByteArray() << QString() << QByteArray()
            << QByteArray("LastFile=W") << true;
        QTest::newRow("entry with a line break left out")
            << save << QByteArray("D/a.wav\r\n") << QStringLiteral("/m/two\nlines.wav")
            << QByteArray("D/a.wav\r\n") << QByteArray() << true;
        // 10 << 20 = 10485760 'x' bytes; the entry is kept byte for byte, and it is not opened
        // because no such file exists.
        QTest::newRow("10 MB line kept byte for byte")
            << save << QByteArray("/m/" + QByteArray(10 << 20, 'x') + "\r\n") << QString()
            << QByteArray("/m/" + QByteArray(10 << 20, 'x') + "\r\n") << QByteArray() << false;
        // The window is placed 10, 10 inside the primary screen's available area, and the stored
        // Top becomes 10.
        QTest::newRow("position off every screen")
            << QByteArray("[Form]\nTop=-5000\nLeft=-5000\n") << QByteArray() << QString()
            << QByteArray() << QByteArray("Top=10") << false;
    }
    void troublesomeStoredFiles() {
        QFETCH(QByteArray, settings);
        QFETCH(QByteArray, lastQpl);
        QFETCH(QString, added);
        QFETCH(QByteArray, expectedQpl);
        QFETCH(QByteArray, expectedLine);
        QFETCH(bool, opened);
        const QByteArray folder = QFile::encodeName(dir());
        // The file is written under a UTF-8 name and then renamed with std::rename on raw bytes,
        // so its name on disk is exactly these bytes.
        const QByteArray cyrillic = folder + "/\xcf\xf0\xe8\xe2\xe5\xf2.wav";
        const QString wav = qarn::test::writeWav(dir() + "/w.wav", 500);
        QCOMPARE(std::rename(QFile::encodeName(wav).constData(), cyrillic.constData()), 0);
        auto fill = [&](QByteArray bytes) {
            // In the row data, "W" becomes the byte path of the renamed file and "D/" becomes the
            // test folder.
            return bytes.replace("W", cyrillic).replace("D/", folder + '/');
        };
        qarn::test::writeBytes(ini(), fill(settings));
        if (!lastQpl.isEmpty())
            qarn::test::writeBytes(dir() + "/Last.qpl", fill(lastQpl));

        create(QString());
        if (!added.isEmpty())
            w->Playlist->AppendPath(added);
        QCOMPARE(w->MediaPlayer1->isOpen(), opened);
        // The device must hold the first Last.qpl line up to its '\r', or the W file when the
        // start came from LastFile alone.
        if (opened)
            QCOMPARE(
                qarn::pathToBytes(w->MediaPlayer1->FileName()),
                fill(lastQpl.isEmpty() ? QByteArray("W") : lastQpl.left(lastQpl.indexOf('\r'))));
        // What the list shows stays short whatever the entry's length.
        QVERIFY(w->PlayList->sizeHintForColumn(0) < 2000);
        // The shown name is capped at kMaxShownName characters, so the 10 MB entry cannot widen
        // the list.
        QVERIFY(w->Playlist->data(w->Playlist->index(0, 0)).toString().size() <=
                qarn::PlaylistModel::kMaxShownName);
        if (settings.contains("Top=-5000")) {
            const QRect primary = QGuiApplication::primaryScreen()->availableGeometry();
            QCOMPARE(w->pos(), primary.topLeft() + QPoint(10, 10));
        }
        if (!added.isEmpty())
            QVERIFY(w->PathList().contains(added)); // the list on screen keeps it
        closeWindow();
        if (!expectedQpl.isEmpty())
            QCOMPARE(qarn::test::readBytes(dir() + "/Last.qpl"), fill(expectedQpl));
        if (!expectedLine.isEmpty())
            QVERIFY2(qarn::test::readBytes(ini()).contains(fill(expectedLine)),
                     qarn::test::readBytes(ini()).left(300).constData());
    }

    // The &#10; reference decodes to a line break, so that source is skipped. a.wav is relative,
    // resolves against the .wpl folder and is the only entry added.
    void importedWplSourceWithALineBreakIsSkipped() {
        const QString wpl = dir() + "/list.wpl";
        qarn::test::writeBytes(wpl, "<smil><body><seq><media src=\"two&#10;lines.wav\"/>"
                                    "<media src=\"a.wav\"/></seq></body></smil>");
        create(QString());
        w->Playlist->ClearPlaylist();
        // Replacing the dialog with a fixed answer lets EjectClick run without showing it.
        w->chooseFilesToOpen = [wpl] { return QStringList{wpl}; };
        w->EjectClick();
        QCOMPARE(w->PathList(), QStringList{a});
    }

    // A folder named Last.qpl cannot be replaced by a file, so saving fails part way. The keys
    // written before the failure stay, and those after it are never written.
    void closeStopsAtTheFirstFailure() {
        qarn::test::writeBytes(ini(), "[Init]\nSavePlayList=1\nLastFile=old\n");
        QDir(dir()).mkdir("Last.qpl"); // cannot be replaced by a file
        create(QString());
        w->Repeat->setChecked(true);
        // The volume found at start comes back after the bar moved it, even though saving
        // fails (when a sound server runs, as under the test command).
        qarn::SystemVolume volume;
        // The outer optional is empty until the read answers; the inner one is empty when no sound
        // server runs.
        const auto answer = std::make_shared<std::optional<std::optional<quint32>>>();
        const auto ask = [&](qarn::SystemVolume& by) {
            // It is reset before each request, so the QTRY waits for this request's answer rather
            // than an earlier one.
            answer->reset();
            by.requestRead([answer](std::optional<quint32> v) { *answer = v; });
        };
        ask(volume);
        QTRY_VERIFY(answer->has_value());
        const bool haveServer = answer->value().has_value();
        if (haveServer) {
            QTRY_VERIFY(w->SavedVolumeKnown); // the window's own read at start
            w->TrackBar3->setValue(0x2000);
            ask(*w->systemVolume()); // answered once the bar's write is done
            QTRY_VERIFY(answer->has_value());
            // The bar value 0x2000 is read back in each 16-bit half: 0x20002000.
            QCOMPARE(answer->value(), std::optional<quint32>(0x20002000));
        }
        closeWindow();
        if (haveServer) {
            // The close only starts the write-back (the end of the program waits for it); a read
            // through the same connection is answered after it.
            ask(*w->systemVolume());
            QTRY_VERIFY(answer->has_value());
            QCOMPARE(answer->value(), std::optional<quint32>(w->SavedVolume));
        }
        QCOMPARE(qarn::test::shownBoxes(), QStringList{"Error of saving settings"});
        const qarn::ProfileFile f = qarn::loadProfile(ini());
        QCOMPARE(f.readBool(u"Init", u"Repeat", false), true);             // before the failure
        QCOMPARE(f.readString(u"Init", u"LastFile", "x"), QString("old")); // after it
        // EngLang comes after the failing step, so it is absent rather than stale.
        QVERIFY(!f.valueExists(u"Init", u"EngLang"));
    }

    // A file or a theme folder named with a line break cannot be stored: it is stored empty,
    // and the settings after it still are.
    void aPathWithALineBreakDoesNotCostTheSettings_data() {
        QTest::addColumn<bool>("oddFile");
        QTest::addColumn<bool>("oddTheme");
        QTest::newRow("file") << true << false;
        QTest::newRow("theme folder") << false << true;
    }
    // Either the played file or the theme folder holds a line break. That key must be stored empty
    // while EngLang, written later, still reaches the file.
    void aPathWithALineBreakDoesNotCostTheSettings() {
        QFETCH(bool, oddFile);
        QFETCH(bool, oddTheme);
        const QString file =
            qarn::test::writeWav(dir() + (oddFile ? "/two\nlines.wav" : "/one line.wav"), 500);
        create(file);
        QVERIFY(w->IsPlaying);
        if (oddTheme)
            w->ThemePath = dir() + "/two\nlines/";
        // Setting Russian makes the stored EngLang differ from the default true used when reading
        // it back, which proves the key was written.
        w->SetLanguage(false);
        closeWindow();
        QVERIFY(qarn::test::shownBoxes().isEmpty());
        const qarn::ProfileFile f = qarn::loadProfile(ini());
        QCOMPARE(f.readString(u"Init", u"LastFile", "x"), oddFile ? QString() : file);
        if (oddTheme)
            QCOMPARE(f.readString(u"Color", u"Theme", "x"), QString());
        QCOMPARE(f.readBool(u"Init", u"EngLang", true), false);
    }

    void aNamedPipeAsPlaylistArgumentDoesNotHang() {
        const QString pipe = dir() + "/pipe.qpl";
        // Opening a FIFO for reading waits for a writer. The start must still finish within the
        // wait, with an empty list and nothing playing.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        create(pipe);
        QVERIFY(w->PathList().isEmpty());
        QVERIFY(!w->IsPlaying);
    }

    // Letters name fixtures built in openDialogAppendsAndStartsTheFirstAdded; "started" counts
    // within the added entries, and an empty message means no box.
    void openDialogAppendsAndStartsTheFirstAdded_data() {
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<int>("started"); // index into added, -1: nothing
        QTest::addColumn<QString>("message");
        // Choosing A, B, C appends them as C, B, A, and C, the first one appended, is started.
        QTest::newRow("three media files, last chosen first")
            << QStringList{"A", "B", "C"} << QStringList{"C", "B", "A"} << 0 << "";
        QTest::newRow("one media file") << QStringList{"B"} << QStringList{"B"} << 0 << "";
        QTest::newRow("a playlist starts at its first entry")
            << QStringList{"Q3"} << QStringList{"A", "B", "C"} << 0 << "";
        // An empty playlist adds nothing and shows the cannot-play box.
        QTest::newRow("empty playlist")
            << QStringList{"Q0"} << QStringList{} << -1 << "Error!Cann't play file";
        // The folder named .wav is appended but not started, and no box is shown.
        QTest::newRow("unreadable media file")
            << QStringList{"DIR"} << QStringList{"DIR"} << -1 << "";
        // The relative a.wav and the absolute c come in document order; the extra tid attribute
        // does not stop c from being read.
        QTest::newRow("wpl in document order")
            << QStringList{"W"} << QStringList{"A", "C"} << 0 << "";
        // x.QPL is appended as media; playing it fails with the box.
        QTest::newRow("capital .MP3-like name is media")
            << QStringList{"U"} << QStringList{"U"} << -1 << "Error!Cann't play file";
    }
    void openDialogAppendsAndStartsTheFirstAdded() {
        QFETCH(QStringList, chosen);
        QFETCH(QStringList, added);
        QFETCH(int, started);
        QFETCH(QString, message);
        QDir(dir()).mkdir("folder.wav");
        const QString upper = qpl("x.QPL", {a});
        qarn::test::writeBytes(dir() + "/list.wpl",
                               "<?wpl version=\"1.0\"?><smil><body><seq>\n<media src=\"a.wav\"/>\n"
                               "<media src=\"" +
                                   c.toUtf8() + "\" tid=\"{1}\"/>\n</seq></body></smil>\n");
        // Any letter not matched (here "U") maps to the x.QPL file.
        auto real = [&](const QString& s) {
            return s == "A"     ? a
                   : s == "B"   ? b
                   : s == "C"   ? c
                   : s == "DIR" ? dir() + "/folder.wav"
                   : s == "Q3"  ? qpl("three.qpl", {a, b, c})
                   : s == "Q0"  ? qpl("empty.qpl", {})
                   : s == "W"   ? dir() + "/list.wpl"
                                : upper;
        };
        create(QString());
        w->Playlist->ClearPlaylist();
        // With one entry already present, appended entries start at index 1, hence 1 + started
        // below.
        w->Playlist->AppendPath("/already/there.wav");
        QStringList files;
        for (const QString& s : chosen)
            files << real(s);
        w->chooseFilesToOpen = [files] { return files; };
        w->EjectClick();
        QStringList want{"/already/there.wav"};
        for (const QString& s : added)
            want << real(s);
        QCOMPARE(w->PathList(), want);
        QCOMPARE(qarn::test::shownBoxes(),
                 message.isEmpty() ? QStringList{} : QStringList{message});
        if (started >= 0) {
            QVERIFY(w->IsPlaying);
            QCOMPARE(w->CurrentIndex(), 1 + started);
            QCOMPARE(w->MediaPlayer1->FileName(), want[1 + started]);
        } else {
            QVERIFY(!w->IsPlaying);
        }
    }

    void cancelledDialogChangesNothing() {
        create(QString());
        const QStringList before = w->PathList();
        // An empty choice, as from a cancelled dialog, must leave the list untouched.
        w->chooseFilesToOpen = [] { return QStringList(); };
        w->EjectClick();
        QCOMPARE(w->PathList(), before);
    }

    void deleteSelectedKeepsBothListsAligned() {
        create(QString());
        w->Playlist->replaceAll({"/0.mp3", "/1.mp3", "/2.mp3", "/3.mp3", "/4.mp3"});
        auto* sel = w->PlayList->selectionModel();
        // Rows 1 and 3 are removed, and the names shown move with the paths: row 1 now shows
        // "2.mp3".
        sel->select(w->Playlist->index(1), QItemSelectionModel::Select);
        sel->select(w->Playlist->index(3), QItemSelectionModel::Select);
        w->Del1Click();
        QCOMPARE(w->PathList(), (QStringList{"/0.mp3", "/2.mp3", "/4.mp3"}));
        QCOMPARE(w->Playlist->data(w->Playlist->index(1)).toString(), QString("2.mp3"));
    }

    // Deleting the only entry and clearing the list both leave the device still playing a.
    void deletingOrClearingKeepsThePlayingFile() {
        create(a);
        QVERIFY(w->IsPlaying);
        w->PlayList->selectionModel()->select(w->Playlist->index(0), QItemSelectionModel::Select);
        w->Del1Click();
        QVERIFY(w->PathList().isEmpty());
        w->Playlist->AppendPath(b);
        w->Clearcurretplaylis1Click();
        QVERIFY(w->PathList().isEmpty());
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QCOMPARE(w->MediaPlayer1->FileName(), a);
    }

    void doubleClickPlaysOrDropsTheEntry() {
        create(QString());
        // Entry 1 names a file that does not exist.
        w->Playlist->replaceAll({a, dir() + "/deleted.wav", b});
        w->setCurrentIndex(1);
        // Double-clicking the missing entry drops it from the list without playing or showing a
        // box; b then moves to index 1.
        w->PlayListDblClick();
        QCOMPARE(w->PathList(), (QStringList{a, b}));
        QVERIFY(!w->IsPlaying);
        w->setCurrentIndex(1);
        w->PlayListDblClick();
        QVERIFY(w->IsPlaying);
        QCOMPARE(w->MediaPlayer1->FileName(), b);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    void savePlaylistWritesExactBytes() {
        create(QString());
        w->Playlist->replaceAll({"/m/a.mp3", "/m/b b.wav"});
        const QString target = dir() + "/saved.qpl";
        w->chooseFileToSave = [target] { return target; };
        w->Saveplaylist1Click();
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // Entries are written as they are, each ending in CRLF, with nothing else in the file.
        QCOMPARE(f.readAll(), QByteArray("/m/a.mp3\r\n/m/b b.wav\r\n"));

        // A failed write says nothing and only resets the playing state.
        w->markPlaying();
        w->chooseFileToSave = [this] { return dir() + "/no/such/folder/x.qpl"; };
        w->Saveplaylist1Click();
        QVERIFY(!w->IsPlaying);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // The dialog closed while the completer shows its list: nothing of it stays on screen, and
    // the next shortcut reaches the window.
    void openDialogLeavesNoPopupBehind() {
        create(QString());
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        bool listShown = false;
        // The zero-delay call runs once events are processed, which chooseFilesToOpen below must
        // do while its dialog is open. The call finds that dialog's file name edit, types the
        // folder, and closes the dialog once the completer list is up.
        QTimer::singleShot(0, w.get(), [&] {
            QFileDialog* d = w->OpenD();
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (edit && edit->completer()) {
                d->setDirectory(dir());
                edit->setFocus();
                QTest::keyClicks(edit, dir() + "/");
                // The folder's entries come from a thread of the file system model.
                const QDeadlineTimer deadline(60000);
                while (!listShown && !deadline.hasExpired()) {
                    // complete() is asked again on each pass because the folder's entries arrive
                    // later from the model's thread.
                    edit->completer()->complete();
                    QTest::qWait(20);
                    listShown = edit->completer()->popup()->isVisible();
                }
            }
            // Closed while the list is up, as Enter on a typed path does.
            static_cast<QDialog*>(d)->reject();
        });
        const QStringList chosen = w->chooseFilesToOpen();
        QVERIFY(listShown);
        QVERIFY(chosen.isEmpty());
        QCoreApplication::processEvents();
        // No popup may remain after the dialog has gone.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // F1 must reach the window and show GroupBox1.
        QTest::keyClick(w.get(), Qt::Key_F1);
        QVERIFY(w->GroupBox1->isVisible());
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
