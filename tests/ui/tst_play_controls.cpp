// Play/pause, stop and stop-in-place on the main window, with a real file on the device.
#include "Boxes.h"
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "media/MediaDevice.h"
#include "ui/ErrorBox.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QToolButton>
#include <QtTest>

// Each test drives a fresh main window whose device plays one WAV file from a temporary directory.
// Playback state is read from IsPlaying, the Pause button and the Play1 caption.
class TestPlayControls : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Written once in initTestCase and shared by every test.
    QString m_wav;
    // Rebuilt in init and destroyed in cleanup, so no device or language state carries over from
    // one test to the next.
    std::unique_ptr<TFormOfQarn> w;

    // The device type and file name are set before Open, which uses them.
    void openWav() {
        w->MediaPlayer1->setDeviceType(dtAutoSelect);
        w->MediaPlayer1->setFileName(m_wav);
        w->MediaPlayer1->Open();
    }
    // The Pause button is shown exactly while playing, and the Play1 caption must match the
    // expected text.
    void checkState(bool playing, const QString& caption) {
        QCOMPARE(w->IsPlaying, playing);
        QCOMPARE(!w->Pause->isHidden(), playing);
        QCOMPARE(w->Play1->text(), caption);
    }

private slots:
    void initTestCase() {
        qarn::test::prepareWindowTests();
        m_wav = qarn::test::writeWav(m_dir.filePath("tone.wav"), 3000);
    }
    void init() {
        qarn::test::shownBoxes().clear();
        // Creation would read settings and open a last file; these tests set up the device.
        w = std::make_unique<TFormOfQarn>(qarn::StartupInputs{}, false);
    }
    void cleanup() { w.reset(); }

    void playPauseResumeKeepsThePosition() {
        openWav();
        w->PlayClick();
        checkState(true, "&Pause");
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        // Waits until playback has really advanced before pausing.
        QTRY_VERIFY(w->MediaPlayer1->Position() > 200);
        w->PlayClick();
        checkState(false, "&Play");
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Paused);
        const qint64 paused = w->MediaPlayer1->Position();
        QVERIFY(paused > 200);
        QTest::qWait(300);
        // After 300 ms of waiting, the paused position has not moved.
        QCOMPARE(w->MediaPlayer1->Position(), paused);
        w->PlayClick();
        checkState(true, "&Pause");
        // Resuming continues within 150 of the paused position, not from the start.
        QVERIFY(qAbs(w->MediaPlayer1->Position() - paused) < 150);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    void stopRewindsAndStopInPlaceDoesNot() {
        openWav();
        w->PlayClick();
        QTRY_VERIFY(w->MediaPlayer1->Position() > 200);
        // Stop1Click stops in place and keeps the position. StopClick, below, rewinds to 0 and
        // leaves the device Stopped.
        w->Stop1Click();
        checkState(false, "&Play");
        const qint64 kept = w->MediaPlayer1->Position();
        QVERIFY(kept > 200);
        w->PlayClick();
        // Play after a stop in place continues from the kept position, allowing 50 of slack.
        QVERIFY(w->MediaPlayer1->Position() >= kept - 50);
        w->StopClick();
        checkState(false, "&Play");
        QCOMPARE(w->MediaPlayer1->Position(), 0);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Stopped);
    }

    void refusalsAndMessages_data() {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::newRow("no file") << "" << true << "No file or file is bad"
                                 << "&Play";
        QTest::newRow("no file, Russian") << "" << false << "Нет файла или файл поврежден"
                                          << "&Play";
        // A name that cannot be opened still sets the captions again, so the Russian row expects
        // the Russian caption.
        QTest::newRow("nothing open") << "/nowhere/x.mp3" << true << "Error!Cann't play file"
                                      << "&Play";
        QTest::newRow("nothing open, Russian")
            << "/nowhere/x.mp3" << false << "Ошибка!Не могу проиграть файл"
            << "&Играть";
    }
    void refusalsAndMessages() {
        QFETCH(QString, fileName);
        QFETCH(bool, english);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        w->SetLanguage(english);
        w->MediaPlayer1->setFileName(fileName);
        w->PlayClick();
        // Exactly one box is shown, with the message in the chosen language.
        QCOMPARE(qarn::test::shownBoxes(), QStringList{message});
        QCOMPARE(w->IsPlaying, false);
        QVERIFY(w->Pause->isHidden());
        // With no file nothing at all changes, so the stored caption stays.
        QCOMPARE(w->Play1->text(), caption);
    }

    void stopWithNothingOpenReachesTheErrorBox() {
        // Puts the window in the playing state while no device is open.
        w->markPlaying();
        emit w->Stop->clicked();
        // Stop resets the state to not playing and then reports that no device is open.
        checkState(false, "&Play");
        QCOMPARE(qarn::test::shownBoxes(), QStringList{"No MCI device open."});
        qarn::test::shownBoxes().clear();
        w->markPlaying();
        w->Stop1->trigger();
        // Stop in place is refused before anything changes.
        checkState(true, "&Pause");
        QCOMPARE(qarn::test::shownBoxes(), QStringList{"No MCI device open."});
    }

    void russianCaptionsFollowTheState() {
        openWav();
        w->SetLanguage(false);
        w->PlayClick();
        checkState(true, "&Пауза");
        w->PlayClick();
        checkState(false, "&Играть");
    }

    void focusLeavesThePositionBar() {
        openWav();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->TrackBar1->setFocus();
        QVERIFY(w->TrackBar1->hasFocus());
        w->PlayClick();
        // After PlayClick, the focus has moved from the position bar to Exity.
        QVERIFY(w->Exity->hasFocus());
    }

    void everyPlaySourceToggles() {
        openWav();
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        // Ctrl+P toggles playing, as the clicked signals of the Play and Pause buttons do.
        QTest::keySequence(w.get(), QKeySequence("Ctrl+P"));
        checkState(true, "&Pause");
        QTest::keySequence(w.get(), QKeySequence("Ctrl+P"));
        checkState(false, "&Play");
        emit w->Play->clicked();
        checkState(true, "&Pause");
        emit w->Pause->clicked();
        checkState(false, "&Play");
        w->hide();
        // A tray click counts once no second click has made it a double click.
        emit w->TrayIcon->activated(QSystemTrayIcon::Trigger);
        // The tray click is not acted on at once, so playing has not started yet and QTRY waits
        // for it.
        QVERIFY(!w->IsPlaying);
        QTRY_VERIFY(w->IsPlaying);
        checkState(true, "&Pause");
        // Playing from the tray leaves the window hidden.
        QVERIFY(w->isHidden());
        QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
    }

    void startOpensPlaysAndMarks() {
        w->MediaPlayer1->setDeviceType(dtAutoSelect);
        w->MediaPlayer1->setFileName(m_wav);
        w->Start();
        checkState(true, "&Pause");
        // Start sets the bar's maximum to the file's length and the label's tooltip to the bare
        // file name.
        QCOMPARE(w->TrackBar1->maximum(), int(w->MediaPlayer1->Length()));
        QCOMPARE(w->Label1->toolTip(), QString("tone.wav"));
        w->MediaPlayer1->setFileName(m_dir.filePath("missing.wav"));
        // Start on a missing file throws EMCIDeviceError out of the call.
        QVERIFY_THROWS_EXCEPTION(EMCIDeviceError, w->Start());
    }
};

QTEST_MAIN(TestPlayControls)
#include "tst_play_controls.moc"
