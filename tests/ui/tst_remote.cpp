// A second start's command text acted on by the main window, with real files on the device.
#include "Boxes.h"
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "core/paths/PathParts.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QLabel>
#include <QRandomGenerator>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QtTest>

// Each test function and each data row gets a fresh window. init builds it and cleanup destroys
// it, while the files under m_dir are written once in initTestCase and shared by every test. A
// test hands text to OnWM_COPYDATA and then checks the playlist, the device, the visible state and
// the boxes shown.
class TestRemote : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_first; // the one entry the playlist holds before each command
    std::unique_ptr<TFormOfQarn> w;

    // Every fixture and expected path is built here, so the rows compare against the same absolute
    // names the window receives.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Rows that should reach the window as whole paths pass through this. The unquoted row shows
    // that a bare path loses its first and last characters.
    static QString quoted(const QString& p) { return '"' + p + '"'; }

private slots:
    void initTestCase() {
        qarn::test::prepareWindowTests();
        QVERIFY(m_dir.isValid());
        // The path returned by writeWav is kept because init appends it to every new window as
        // entry 0.
        m_first = qarn::test::writeWav(path("first.wav"), 1000);
        qarn::test::writeWav(path("tone.wav"), 3000);
        qarn::test::writeWav(path("песня.wav"), 1000, 660);
        qarn::test::writeWav(path("a b.wav"), 1000, 880);
        // A directory with a media extension: the "folder" row expects the device to be given its
        // name without opening it.
        QVERIFY(QDir(m_dir.path()).mkdir("folder.wav"));
        // 64 KiB of zeros, overwritten with seeded random words so noise.mp3 has the same bytes on
        // every run.
        QByteArray noise(64 * 1024, '\0');
        QRandomGenerator rng(7);
        // fillRange counts quint32 words, so size / 4 = 16384 words cover all 65536 bytes.
        rng.fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        qarn::test::writeBytes(path("noise.mp3"), noise);
        // The order here is the order the "playlist of three" row expects to be appended, with "a
        // b.wav" first and so named on the device.
        qarn::writeQpl(path("three.qpl"), {path("a b.wav"), path("tone.wav"), path("песня.wav")});
        qarn::test::writeBytes(path("empty.qpl"), QByteArray());
        // Names files that are never written, so the entries are listed but nothing can open.
        qarn::writeQpl(path("missing.qpl"), {path("gone1.wav"), path("gone2.wav")});
        qarn::test::writeBytes(path("list.wpl"),
                               "<?wpl version=\"1.0\"?><smil><body><seq><media src=\"tone.wav\"/>"
                               "</seq></body></smil>");
    }
    // Clearing the recorded boxes here means each row sees only the boxes its own command caused.
    void init() {
        qarn::test::shownBoxes().clear();
        // As designed, without settings or a last file: the test sets the playlist itself.
        w = std::make_unique<TFormOfQarn>(qarn::StartupInputs{}, false);
        // With one entry at index 0, any entry a command appends lands at index 1, which is the
        // "current" value the opening rows expect.
        w->Playlist->AppendPath(m_first);
        w->setCurrentIndex(0);
    }
    void cleanup() { w.reset(); }

    void commandText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("markedPlaying"); // the state says playing, nothing is open
        QTest::addColumn<QStringList>("added");  // entries after the first one
        QTest::addColumn<QString>("fileName");   // set on the device; empty: never set
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("current");
        QTest::addColumn<QStringList>("boxes");
        const QStringList none;
        QTest::newRow("empty") << "" << true << false << none << "" << false << 0 << none;
        QTest::newRow("empty quotes")
            << "\"\"" << true << false << none << "" << false << 0 << none;
        QTest::newRow("one character") << "x" << true << false << none << "" << false << 0 << none;
        // The expected box text is the English one in both this row and the Russian row.
        QTest::newRow("-play, nothing open") << "-play" << true << false << none << "" << false << 0
                                             << QStringList{"Error playing file"};
        QTest::newRow("-play, nothing open, Russian")
            << "-play" << false << false << none << "" << false << 0
            << QStringList{"Error playing file"};
        // With the state already marked playing, -play shows no box and IsPlaying stays set,
        // matching playing = open || markedPlaying in commandText.
        QTest::newRow("-play while marked playing, nothing open")
            << "-play" << true << true << none << "" << false << 0 << none;
        // Only the exact lowercase "-play" is a command; anything else is cut like a path: "-Play"
        // loses '-' and 'y' and becomes "Pla".
        QTest::newRow("-Play is a path")
            << "-Play" << true << false << none << "Pla" << false << 0 << none;
        // The trailing blank makes it a path: "-play " loses '-' and ' ' and becomes "play".
        QTest::newRow("-play and a blank is a path")
            << "-play " << true << false << none << "play" << false << 0 << none;
        QTest::newRow("bare pla is a path")
            << "pla" << true << false << none << "l" << false << 0 << none;
        // The leading "/" and the last letter go.
        QTest::newRow("unquoted path loses its ends")
            << path("tone.wav") << true << false << none << path("tone.wa").mid(1) << false << 0
            << none;
        // A quoted missing path is still given to the device, but nothing is appended, nothing
        // opens and no box is shown.
        QTest::newRow("missing file") << quoted(path("gone.wav")) << true << false << none
                                      << path("gone.wav") << false << 0 << none;
        QTest::newRow("folder") << quoted(path("folder.wav")) << true << false << none
                                << path("folder.wav") << false << 0 << none;
        QTest::newRow("random bytes named .mp3") << quoted(path("noise.mp3")) << true << false
                                                 << none << path("noise.mp3") << false << 0 << none;
        QTest::newRow("cyrillic name")
            << quoted(path("песня.wav")) << true << false << QStringList{path("песня.wav")}
            << path("песня.wav") << true << 1 << none;
        QTest::newRow("name with a blank, Russian")
            << quoted(path("a b.wav")) << false << false << QStringList{path("a b.wav")}
            << path("a b.wav") << true << 1 << none;
        // current 1 is the first appended entry, the one named on the device.
        QTest::newRow("playlist of three plays its first")
            << quoted(path("three.qpl")) << true << false
            << QStringList{path("a b.wav"), path("tone.wav"), path("песня.wav")} << path("a b.wav")
            << true << 1 << none;
        QTest::newRow("empty playlist")
            << quoted(path("empty.qpl")) << true << false << none << "" << false << 0 << none;
        // The entries are appended and the device is named with the first of them, but it does not
        // open, so the current index stays on entry 0.
        QTest::newRow("playlist of missing files")
            << quoted(path("missing.qpl")) << true << false
            << QStringList{path("gone1.wav"), path("gone2.wav")} << path("gone1.wav") << false << 0
            << none;
        // A .wpl sent this way is not read as a list: its own path goes to the device and nothing
        // is appended.
        QTest::newRow(".wpl is handed to the device")
            << quoted(path("list.wpl")) << true << false << none << path("list.wpl") << false << 0
            << none;
    }
    // The language and the optional playing mark are set before the single OnWM_COPYDATA call, so
    // the checks after it see only what that one command changed.
    void commandText() {
        QFETCH(QString, text);
        QFETCH(bool, english);
        QFETCH(bool, markedPlaying);
        QFETCH(QStringList, added);
        QFETCH(QString, fileName);
        QFETCH(bool, open);
        QFETCH(int, current);
        QFETCH(QStringList, boxes);
        const QStringList expected = QStringList{m_first} + added;
        w->SetLanguage(english);
        if (markedPlaying)
            w->markPlaying();
        // The caption and tray text are read before the command, so rows that open nothing can
        // show both are left unchanged.
        const QString captionBefore = w->Play1->text();
        const QString trayBefore = w->TrayIcon->toolTip();
        // A media file is listed and shown when it plays; a playlist names its first entry.
        const bool mediaFile = open && !text.endsWith(".qpl\"");

        w->OnWM_COPYDATA(text);

        QCOMPARE(w->PathList(), expected);
        QCOMPARE(w->Playlist->rowCount(), expected.size());
        QCOMPARE(w->CurrentIndex(), current);
        QCOMPARE(w->MediaPlayer1->FileName(), fileName);
        QCOMPARE(w->MediaPlayer1->isOpen(), open);
        const bool playing = open || markedPlaying;
        QCOMPARE(w->IsPlaying, playing);
        QCOMPARE(!w->Pause->isHidden(), playing);
        QCOMPARE(w->Play1->text(), open ? (english ? "&Pause" : "&Пауза") : captionBefore);
        if (open) {
            QCOMPARE(w->MediaPlayer1->DeviceType(), dtAutoSelect);
            QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
            QVERIFY(w->MediaPlayer1->Length() > 0);
            // The slider range is the device length narrowed to int, so it must equal Length()
            // once a file is open.
            QCOMPARE(w->TrackBar1->maximum(), int(w->MediaPlayer1->Length()));
            QCOMPARE(w->Label1->toolTip(), qarn::fileNameOf(fileName));
        }
        QCOMPARE(w->TrayIcon->toolTip(), mediaFile ? qarn::fileNameOf(fileName) : trayBefore);
        QCOMPARE(qarn::test::shownBoxes(), boxes);
    }

    // A forwarded file starts playing, the first -play pauses it and the second resumes it;
    // neither -play appends anything.
    void playForwardedTwicePausesThenResumes() {
        const QString tone = path("tone.wav");
        w->OnWM_COPYDATA(quoted(tone));
        QVERIFY(w->IsPlaying);
        // Waiting until the position passes 200 gives the pause a non-zero position to keep.
        QTRY_VERIFY(w->MediaPlayer1->Position() > 200);

        w->OnWM_COPYDATA("-play");
        QCOMPARE(w->IsPlaying, false);
        QVERIFY(w->Pause->isHidden());
        QCOMPARE(w->Play1->text(), "&Play");
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Paused);
        const qint64 paused = w->MediaPlayer1->Position();

        w->OnWM_COPYDATA("-play");
        QCOMPARE(w->IsPlaying, true);
        QVERIFY(!w->Pause->isHidden());
        QCOMPARE(w->Play1->text(), "&Pause");
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        // The position must move beyond the paused one, showing playback resumed rather than
        // staying paused or restarting.
        QTRY_VERIFY(w->MediaPlayer1->Position() > paused);
        // The forwarded file was appended once; the two -play commands added nothing.
        QCOMPARE(w->PathList(), (QStringList{m_first, tone}));
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // -next and -last step through the playlist as the menu items do.
    void nextAndLastStepThroughThePlaylist() {
        // Two entries with the first one open and started give -next a playing file to move on
        // from.
        w->Playlist->AppendPath(path("tone.wav"));
        w->setCurrentIndex(0);
        w->MediaPlayer1->setFileName(m_first);
        w->Start();
        w->OnWM_COPYDATA(QStringLiteral("-next"));
        QCOMPARE(w->CurrentIndex(), 1);
        QCOMPARE(w->MediaPlayer1->FileName(), path("tone.wav"));
        w->OnWM_COPYDATA(QStringLiteral("-last"));
        QCOMPARE(w->CurrentIndex(), 0);
        QCOMPARE(w->MediaPlayer1->FileName(), m_first);
        QVERIFY(w->IsPlaying);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }
};

QTEST_MAIN(TestRemote)
#include "tst_remote.moc"
