// The tick (time left, position, end of media), seeking with the position bar, and next and
// previous through the playlist and the CD, on the main window with real files on the device.
#include "Boxes.h"
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "ui/ErrorBox.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

class TestPositionAndNavigation : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QMap<QString, QString> m_files; // short name -> path; "gone*" names no file
    std::unique_ptr<TFormOfQarn> w;

    QString path(const QString& name) const {
        return m_files.value(name, m_dir.filePath(name + ".wav"));
    }
    QStringList paths(const QStringList& names) const {
        QStringList out;
        for (const QString& n : names)
            out << path(n);
        return out;
    }
    QStringList names() const {
        QStringList out;
        for (const QString& p : w->PathList())
            out << m_files.key(p, QFileInfo(p).completeBaseName());
        return out;
    }
    void load(const QStringList& entries, int current) {
        w->Playlist->replaceAll(paths(entries));
        w->setCurrentIndex(current);
        w->MediaPlayer1->setDeviceType(dtAutoSelect);
        w->MediaPlayer1->setFileName(path(entries[current]));
        w->Start();
    }
    QString playing() const { return m_files.key(w->MediaPlayer1->FileName()); }
    bool atEnd() const { return w->MediaPlayer1->Position() == w->MediaPlayer1->Length(); }
    // Ticks until the condition holds, and not once more: QTRY_* evaluates its expression again
    // after it held, and a tick more may already move on past a 300 ms entry.
    template <typename Condition> bool tickUntil(Condition holds, int timeoutMs) {
        return QTest::qWaitFor([&] { return w->Timer1Timer(), holds(); }, timeoutMs);
    }

private slots:
    void initTestCase() {
        qarn::test::prepareWindowTests();
        for (const QString n : {"a", "b", "c"})
            m_files[n] = qarn::test::writeWav(m_dir.filePath(n + ".wav"), 300);
        m_files["long"] = qarn::test::writeWav(m_dir.filePath("long.wav"), 4000);
        m_files["one"] = qarn::test::writeWav(m_dir.filePath("one.wav"), 1500);
        m_files["damaged"] = m_dir.filePath("damaged.mp3");
        qarn::test::writeBytes(m_files["damaged"], QByteArray(4096, '\x5a'));
    }
    void init() {
        qarn::test::shownBoxes().clear();
        w = std::make_unique<TFormOfQarn>(qarn::StartupInputs{}, false);
        w->Timer1->stop(); // the tests tick by hand
    }
    void cleanup() { w.reset(); }

    // What the tick does at the end of a file, one tick at a time.
    void endOfMedia_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("random");
        QTest::addColumn<QStringList>("listAfter"); // the playlist after the ticks
        QTest::addColumn<QString>("plays");         // the file playing at the end
        QTest::addColumn<int>("ticks");             // ticks the end takes
        QTest::newRow("repeat on")
            << QStringList{"a", "b"} << 0 << true << false << QStringList{"a", "b"} << "a" << 1;
        QTest::newRow("one entry, repeat off")
            << QStringList{"a"} << 0 << false << false << QStringList{"a"} << "a" << 1;
        QTest::newRow("next") << QStringList{"a", "b", "c"} << 0 << false << false
                              << QStringList{"a", "b", "c"} << "b" << 1;
        QTest::newRow("after the last, the first")
            << QStringList{"a", "b", "c"} << 2 << false << false << QStringList{"a", "b", "c"}
            << "a" << 1;
        QTest::newRow("random") << QStringList{"a", "b", "c"} << 0 << false << true
                                << QStringList{"a", "b", "c"} << "?" << 1;
        QTest::newRow("deleted entries dropped one per tick")
            << QStringList{"a", "gone1", "gone2", "b"} << 0 << false << false
            << QStringList{"a", "b"} << "b" << 3;
        QTest::newRow("all others deleted: the last one open starts again")
            << QStringList{"a", "gone1", "gone2"} << 0 << false << false << QStringList{"a"} << "a"
            << 3;
    }
    void endOfMedia() {
        QFETCH(QStringList, entries);
        QFETCH(int, current);
        QFETCH(bool, repeat);
        QFETCH(bool, random);
        QFETCH(QStringList, listAfter);
        QFETCH(QString, plays);
        QFETCH(int, ticks);
        w->Repeat->setChecked(repeat);
        w->Randomplay1->setChecked(random);
        load(entries, current);
        QTRY_VERIFY_WITH_TIMEOUT(atEnd(), 10000);
        if (plays == "?") {
            // The generator is seeded by the test: the same seed gives the same choice.
            std::srand(7);
            plays = entries[std::rand() % int(entries.size())];
            std::srand(7);
        }
        for (int t = 0; t < ticks; ++t) {
            QVERIFY(atEnd());
            const int before = w->Playlist->count();
            w->Timer1Timer();
            // An unreadable entry goes one per tick.
            if (t + 1 < ticks)
                QCOMPARE(w->Playlist->count(), before - 1);
        }
        QCOMPARE(names(), listAfter);
        QCOMPARE(playing(), plays);
        QVERIFY(w->IsPlaying);
        QTRY_VERIFY(w->MediaPlayer1->mode() == MediaDevice::Mode::Playing || atEnd());
        QCOMPARE(w->CurrentIndex(), int(listAfter.indexOf(plays)));
        QVERIFY(qarn::test::shownBoxes().isEmpty());

        // The playlist saved at close holds exactly the entries left.
        QTemporaryDir program;
        qarn::setProgramDir(program.path());
        w->Saveplaylistonexit1->setChecked(true);
        QCloseEvent close;
        QCoreApplication::sendEvent(w.get(), &close);
        qarn::setProgramDir(QString());
        QCOMPARE(qarn::readQpl(program.filePath("Last.qpl")), paths(listAfter));
    }

    // The end's choice is made and queued ahead of the end; what the user changes meanwhile
    // replaces it, so what follows is what the rules say at the end.
    void choiceAheadFollowsChanges_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("plays");
        QTest::addColumn<int>("current");
        QTest::newRow("nothing") << ""
                                 << "b" << 1;
        QTest::newRow("repeat ticked") << "repeat"
                                       << "one" << 0;
        QTest::newRow("the next entry deleted") << "delete"
                                                << "c" << 1;
        QTest::newRow("another entry made current") << "current"
                                                    << "one" << 0;
    }
    void choiceAheadFollowsChanges() {
        QFETCH(QString, change);
        QFETCH(QString, plays);
        QFETCH(int, current);
        load({"one", "b", "c"}, 0);
        QVERIFY(tickUntil([&] { return w->MediaPlayer1->hasQueued(); }, 10000));
        if (change == "repeat") {
            w->Repeat->setChecked(true);
        } else if (change == "delete") {
            w->Playlist->RemoveEntry(1);
        } else if (change == "current") {
            // The last entry current: after it comes the first.
            w->setCurrentIndex(2);
        }
        // Past the end: another file, or the same one from its start again. The engine's time
        // may step back a little on a loaded machine, so "again" means from near the end.
        const QString before = playing();
        const qint64 length = w->MediaPlayer1->Length();
        qint64 furthest = 0;
        const auto pastTheEnd = [&] {
            w->Timer1Timer();
            const qint64 at = w->MediaPlayer1->Position();
            furthest = std::max(furthest, at);
            return playing() != before || (furthest > length - 200 && at < 500);
        };
        QVERIFY(QTest::qWaitFor(pastTheEnd, 15000));
        QCOMPARE(playing(), plays);
        QCOMPARE(w->CurrentIndex(), current);
        QVERIFY(w->IsPlaying);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // A damaged entry next, whether the engine refuses it when queued or when it starts: the
    // player stops once, with one message, as when it was opened at the end.
    void damagedNextEntryIsReportedOnce() {
        load({"one", "damaged"}, 0);
        QVERIFY(QTest::qWaitFor(
            [&] { return qarn::guarded([&] { w->Timer1Timer(); }), !w->IsPlaying; }, 15000));
        for (int t = 0; t < 5; ++t)
            qarn::guarded([&] { w->Timer1Timer(); });
        QCOMPARE(qarn::test::shownBoxes().size(), 1);
        QCOMPARE(w->CurrentIndex(), 1);
    }

    // Stopped before the end: nothing follows, and play goes on where it stood.
    void stopDropsTheChoiceAhead() {
        load({"one", "b"}, 0);
        QVERIFY(tickUntil([&] { return w->MediaPlayer1->hasQueued(); }, 10000));
        w->Stop1Click();
        QVERIFY(!w->MediaPlayer1->hasQueued());
        const qint64 at = w->MediaPlayer1->Position();
        w->PlayClick();
        QVERIFY(w->MediaPlayer1->Position() >= at);
        QCOMPARE(playing(), QString("one"));
    }

    void timeLeftFollowsTheLanguageOnTheNextTick() {
        load({"long"}, 0);
        w->Timer1Timer();
        QCOMPARE(w->Label1->text(), QStringLiteral("Left\n0 min"));
        w->SetLanguage(false);
        w->Timer1Timer();
        QCOMPARE(w->Label1->text(), QString::fromUtf8("осталось\n0 мин"));
        // The bar follows the position on the ticks of a playing file.
        QVERIFY(tickUntil([&] { return w->TrackBar1->value() > 0; }, 5000));
    }

    void idleBarsHideOnTheEleventhTick() {
        w->TrackBar2->show();
        w->TrackBar3->show();
        w->TransparencyBarIdle = 0;
        w->VolumeBarIdle = 0;
        for (int t = 0; t < 10; ++t)
            w->Timer1Timer();
        QVERIFY(!w->TrackBar2->isHidden() && !w->TrackBar3->isHidden());
        w->Timer1Timer();
        QVERIFY(w->TrackBar2->isHidden() && w->TrackBar3->isHidden());
    }

    // Paused: a drag seeks and play starts there. Playing: the next tick undoes a drag.
    void seekingWithThePositionBar() {
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        load({"long"}, 0);
        w->PlayClick(); // pause
        QVERIFY(!w->IsPlaying);
        w->TrackBar1->setFocus();
        QVERIFY(w->TrackBar1->hasFocus());
        w->TrackBar1->setValue(2500);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Stopped);
        QCOMPARE(w->MediaPlayer1->Position(), 2500);
        w->PlayClick();
        QVERIFY(w->IsPlaying);
        QVERIFY(w->MediaPlayer1->Position() >= 2500);

        w->TrackBar1->setFocus();
        w->TrackBar1->setValue(100);
        w->Timer1Timer();
        QVERIFY(w->TrackBar1->value() >= 2500);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    void seekWithNothingOpenSaysSo_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("en") << true;
        QTest::newRow("ru") << false;
    }
    void seekWithNothingOpenSaysSo() {
        QFETCH(bool, english);
        w->SetLanguage(english);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        w->TrackBar1->setFocus();
        w->TrackBar1->setValue(5);
        QCOMPARE(qarn::test::shownBoxes(),
                 QStringList{english ? QString("Error!Cann't rewind file")
                                     : QString::fromUtf8("Ошибка!Не могу перемотать файл")});
    }

    // IsPlaying with nothing open (the file's window closed, the file gone): one box, not one a
    // tick.
    void aTickWithNothingOpenReportsOnce() {
        w->markPlaying();
        // As the timer runs it: what escapes reaches the standard error box.
        for (int t = 0; t < 5; ++t)
            qarn::guarded([&] { w->Timer1Timer(); });
        QVERIFY(!w->IsPlaying);
        QCOMPARE(qarn::test::shownBoxes().size(), 1);
    }

    void navigation_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("how"); // next, previous, up, down
        QTest::addColumn<bool>("random");
        QTest::addColumn<int>("currentAfter");
        QTest::addColumn<QString>("plays");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("next on the last wraps") << abc << 2 << "next" << false << 0 << "a";
        QTest::newRow("previous on the first wraps") << abc << 0 << "previous" << false << 2 << "c";
        QTest::newRow("up-down right") << abc << 0 << "up" << false << 1 << "b";
        QTest::newRow("random on still steps in order") << abc << 0 << "next" << true << 1 << "b";
        QTest::newRow("unreadable: current moves, the entry stays, playing goes on")
            << QStringList{"long", "gone", "b"} << 0 << "next" << false << 1 << "long";
    }
    void navigation() {
        QFETCH(QStringList, entries);
        QFETCH(int, current);
        QFETCH(QString, how);
        QFETCH(bool, random);
        QFETCH(int, currentAfter);
        QFETCH(QString, plays);
        w->Randomplay1->setChecked(random);
        load(entries, current);
        if (how == "next")
            w->Nexttrack1Click();
        else if (how == "previous")
            w->Lasttrack1Click();
        else
            w->Tracks->nextButton()->click();
        QCOMPARE(w->CurrentIndex(), currentAfter);
        QCOMPARE(playing(), plays);
        QCOMPARE(names(), entries);
        QVERIFY(w->IsPlaying);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // One entry: next and the up-down let it go on; the menu's previous starts it again.
    void oneEntry() {
        load({"long"}, 0);
        QTRY_VERIFY(w->MediaPlayer1->Position() > 600);
        w->Nexttrack1Click();
        w->Tracks->nextButton()->click();
        w->Tracks->prevButton()->click();
        QVERIFY(w->MediaPlayer1->Position() > 600);
        w->Lasttrack1Click();
        QVERIFY(w->MediaPlayer1->Position() < 600);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
    }

    void upDownLeftFirstPressIsIgnored() {
        load({"a", "b", "c"}, 1);
        w->Tracks->prevButton()->click();
        QCOMPARE(w->CurrentIndex(), 1);
        w->Tracks->nextButton()->click();
        w->Tracks->prevButton()->click();
        QCOMPARE(w->CurrentIndex(), 1);
        QCOMPARE(playing(), QStringLiteral("b"));
    }

    void cdSteps() {
        QVERIFY(QDir().mkpath(m_dir.filePath("cd")));
        const qarn::test::CdImage cd =
            qarn::test::writeCdImage(m_dir.filePath("cd"), std::vector<int>(12, 75));
        w->MediaPlayer1->setCdDevice(cd.cue);
        // In CD mode the device keeps the last file's name, which the play control wants.
        w->MediaPlayer1->setFileName(path("a"));
        w->MediaPlayer1->setDeviceType(dtCDAudio);
        try {
            w->MediaPlayer1->Open();
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
        w->CdTrack = 12;
        w->PlayClick();
        QVERIFY(w->IsPlaying);
        w->Nexttrack1Click();
        QCOMPARE(w->CdTrack, 1);
        QVERIFY(!w->IsPlaying);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Stopped);
        w->Lasttrack1Click();
        QCOMPARE(w->CdTrack, 12);
        w->Tracks->nextButton()->click();
        QCOMPARE(w->CdTrack, 1);
        w->Tracks->prevButton()->click();
        QCOMPARE(w->CdTrack, 12);
        w->PlayClick();
        QVERIFY(w->IsPlaying);
        QCOMPARE(int(w->MediaPlayer1->Position() & 0xFF), 12);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    void repeatPicturesFollowTheMode() {
        w->RepeatFClick();
        QVERIFY(w->Repeat->isChecked() && w->RepeatF->isHidden() && !w->RepeatT->isHidden());
        w->Repeat->trigger();
        QVERIFY(!w->Repeat->isChecked() && !w->RepeatF->isHidden() && w->RepeatT->isHidden());
        w->Repeat->trigger();
        w->Repeat->trigger();
        QVERIFY(!w->Repeat->isChecked() && !w->RepeatF->isHidden());
        w->RepeatFClick();
        w->RepeatTClick();
        QVERIFY(!w->Repeat->isChecked() && !w->RepeatF->isHidden() && w->RepeatT->isHidden());
    }
};

QTEST_MAIN(TestPositionAndNavigation)
#include "tst_position_and_navigation.moc"
