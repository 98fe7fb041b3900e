// The volume bar on a real sound server of the test's own, and the CD button on a CD image.
#include "Boxes.h"
#include "FakeCdDoor.h"
#include "MediaFixtures.h"
#include "SoundServer.h"
#include "TestEnv.h"
#include "core/paths/ProgramDir.h"
#include "media/MediaDevice.h"
#include "platform/SystemVolume.h"
#include "ui/window/FormOfQarn.h"

#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QSlider>
#include <QtTest>

namespace {

// Runs pactl with the given arguments and returns its standard output; it inherits PULSE_SERVER,
// so it reaches the test's own server once initTestCase has set it. If it does not finish within 5
// s, whatever output was read so far (possibly empty) is returned.
QString pactl(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The default sink's channels in raw PulseAudio units (65536 is 100 %).
QList<int> rawChannels() {
    // Captures each number that follows a colon and comes before " /", one per channel, in the
    // order pactl prints them.
    static const QRegularExpression level(R"(:\s*(\d+) /)");
    QList<int> channels;
    for (const auto& m : level.globalMatch(pactl({"get-sink-volume", "@DEFAULT_SINK@"})))
        channels << m.captured(1).toInt();
    return channels;
}

void setRawChannels(int left, int right) {
    pactl({"set-sink-volume", "@DEFAULT_SINK@", QString::number(left), QString::number(right)});
}

// The window's own read: it is answered after every write the window asked for before it.
std::optional<quint32> volumeSeenBy(TFormOfQarn& w) {
    // The outer optional records that the callback ran, and the inner one holds the volume or
    // nullopt for a failed read. It is shared so that the callback never points at a dead stack
    // slot.
    auto answer = std::make_shared<std::optional<std::optional<quint32>>>();
    w.systemVolume()->requestRead([answer](std::optional<quint32> v) { *answer = v; });
    // qWaitFor keeps the event loop running, which the window's asynchronous read needs in order
    // to be answered.
    if (!QTest::qWaitFor([&] { return answer->has_value(); }))
        qFatal("the volume read was never answered");
    return **answer;
}

} // namespace

class TestVolumeAndCd : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // A PulseAudio server owned by the test: pactl and the window reach it, and the machine's own
    // sound server is left untouched.
    qarn::test::SoundServer m_server{qarn::test::SoundServer::Kind::PulseAudio};
    qarn::test::CdImage m_cd;
    QString m_wav;
    std::unique_ptr<TFormOfQarn> w;
    // The door is owned by the window after setCdDoor; this pointer is only valid while w lives.
    qarn::test::FakeCdDoor* m_door = nullptr;

    void playWav() {
        w->MediaPlayer1->setDeviceType(dtAutoSelect);
        w->MediaPlayer1->setFileName(m_wav);
        w->MediaPlayer1->Open();
        w->MediaPlayer1->Play();
    }
    void clickCdEject() { QTest::mouseClick(w->CdEject, Qt::LeftButton); }

private slots:
    void initTestCase() {
        qarn::test::ensurePrivateRuntimeDir();
        MediaDevice::setNullOutputs(true);
        MediaDevice::setModuleDir(QStringLiteral(QARN_PROGRAM_DIR));
        qarn::test::recordBoxes();
        qarn::setProgramDir(m_dir.path());
        QVERIFY2(m_server.start(), qPrintable(m_server.errorString()));
        qputenv("PULSE_SERVER", m_server.address().toUtf8());
        m_cd = qarn::test::writeCdImage(m_dir.path(), {150, 150, 90});
        QVERIFY(!m_cd.cue.isEmpty());
        m_wav = qarn::test::writeWav(m_dir.filePath("tone.wav"), 5000);
    }
    // Each test gets a fresh window and an empty box record. The fake door is moved into the
    // window and watched through m_door.
    void init() {
        qarn::test::shownBoxes().clear();
        w = std::make_unique<TFormOfQarn>(qarn::StartupInputs{}, false);
        auto door = std::make_unique<qarn::test::FakeCdDoor>();
        m_door = door.get();
        w->setCdDoor(std::move(door));
        w->MediaPlayer1->setCdDevice(m_cd.cue);
    }
    void cleanup() {
        w.reset();
        setRawChannels(65536, 65536);
    }

    void volumeBarSetsBothChannels_data() {
        QTest::addColumn<int>("left"); // raw, before
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("bar");
        // The expected read packs the bar into both 16-bit halves: 32768 * 0x10001 = 2147516416,
        // 65535 * 0x10001 = 0xFFFFFFFF, and 0 stays 0.
        QTest::newRow("half, channels apart") << 20000 << 50000 << 32768;
        QTest::newRow("silent from above 100 %") << 98304 << 98304 << 0;
        QTest::newRow("full, right channel off") << 30000 << 0 << 65535;
    }
    void volumeBarSetsBothChannels() {
        QFETCH(int, left);
        QFETCH(int, right);
        QFETCH(int, bar);
        setRawChannels(left, right);
        QCOMPARE(rawChannels(), (QList<int>{left, right}));
        w->TrackBar3->setValue(bar);
        // Read before waiting below: the window's ticks count on meanwhile.
        QCOMPARE(w->VolumeBarIdle, 0);
        QCOMPARE(volumeSeenBy(*w), std::optional<quint32>(quint32(bar) * 0x10001u));
        const QList<int> channels = rawChannels();
        QCOMPARE(channels.size(), 2);
        // Equal channels prove the bar wrote one level to both, even when they started apart or
        // with one off.
        QCOMPARE(channels[1], channels[0]);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    // The bar shows the volume found at start; only a move of the bar changes it.
    void startupShowsTheVolumeWithoutSettingIt_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("right");
        QTest::newRow("channels apart") << 20000 << 50000;
        QTest::newRow("above 100 %") << 98304 << 98304;
    }
    void startupShowsTheVolumeWithoutSettingIt() {
        QFETCH(int, left);
        QFETCH(int, right);
        setRawChannels(left, right);
        // This window is built with the default arguments, unlike the one from init, and reads the
        // volume at start.
        w = std::make_unique<TFormOfQarn>();
        QTRY_VERIFY(w->SavedVolumeKnown);
        // The bar shows the low 16 bits of the volume read at start.
        QCOMPARE(w->TrackBar3->value(), int(w->SavedVolume & 0xFFFF));
        QVERIFY(w->TrackBar3->value() != 100);
        // This read is answered only after any write the window had queued, so a write made at
        // start would already be visible to the check below.
        volumeSeenBy(*w);
        QCOMPARE(rawChannels(), (QList<int>{left, right}));
    }

    void hoverOverTheVolumePictureSwapsTheBars() {
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        w->TrackBar2->show();
        QCOMPARE(w->VolumeBarIdle, 10);
        // Hovering the volume picture alone must show TrackBar3, hide TrackBar2 and reset the idle
        // count.
        QTest::mouseMove(w->VolumeT, w->VolumeT->rect().center());
        QTRY_VERIFY(w->TrackBar3->isVisible());
        QVERIFY(w->TrackBar2->isHidden());
        QCOMPARE(w->VolumeBarIdle, 0);
        QVERIFY(w->Panel1->rect().contains(w->TrackBar3->geometry()));
        QCOMPARE(w->size(), w->Panel1->size());
    }

    void volumeWithoutASoundServerIsQuiet() {
        const QByteArray server = qgetenv("PULSE_SERVER");
        // A socket path that does not exist, so the window's read must fail with nullopt instead
        // of showing a box.
        qputenv("PULSE_SERVER", "unix:/nonexistent/qarn/pulse/native");
        w->TrackBar3->setValue(32768);
        QCOMPARE(volumeSeenBy(*w), std::nullopt);
        // Restored before rawChannels, which needs the real test server.
        qputenv("PULSE_SERVER", server);
        QCOMPARE(w->VolumeBarIdle, 0);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
        QCOMPARE(rawChannels(), (QList<int>{65536, 65536}));
    }

    // First click: the door opens while the wav keeps playing. Second click: the door closes, and
    // the player switches to CD audio on track 1 of 3, still playing, while Label1 keeps the wav's
    // name. Third click: the door opens again and the CD keeps playing.
    void doorOpensThenClosesAndPlaysThenOpens() {
        playWav();
        clickCdEject();
        QCOMPARE(m_door->calls, QStringList{"open"});
        QVERIFY(w->CdDoorOpen);
        // Opening the door leaves playback alone.
        QCOMPARE(w->MediaPlayer1->DeviceType(), dtAutoSelect);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QCOMPARE(w->MediaPlayer1->FileName(), m_wav);

        clickCdEject();
        QCOMPARE(qarn::test::shownBoxes(), QStringList{});
        QCOMPARE(m_door->calls, (QStringList{"open", "close"}));
        QVERIFY(!w->CdDoorOpen);
        QVERIFY(w->MediaPlayer1->isOpen());
        QCOMPARE(w->MediaPlayer1->DeviceType(), dtCDAudio);
        QCOMPARE(w->CdTrack, 1);
        QCOMPARE(w->MediaPlayer1->Tracks(), 3);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QCOMPARE(w->MediaPlayer1->Position() & 0xFF, 1); // packed: the track in the low byte
        QCOMPARE(w->Label1->toolTip(), QString("tone.wav"));

        clickCdEject();
        QCOMPARE(m_door->calls, (QStringList{"open", "close", "open"}));
        QVERIFY(w->CdDoorOpen);
        QCOMPARE(w->MediaPlayer1->mode(), MediaDevice::Mode::Playing);
        QCOMPARE(w->MediaPlayer1->DeviceType(), dtCDAudio);
        QVERIFY(qarn::test::shownBoxes().isEmpty());
    }

    void cdThatCannotBePlayed_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("message");
        // nothing.bin is never written, so this cue names a file that does not exist.
        const QString broken = m_dir.filePath("broken.cue");
        qarn::test::writeBytes(broken, "FILE \"nothing.bin\" BINARY\n  TRACK 01 AUDIO\n");
        QTest::newRow("no drive") << "" << true << "Error!Cann't play file";
        QTest::newRow("missing image")
            << m_dir.filePath("none.cue") << true << "Error!Cann't play file";
        QTest::newRow("broken image, Russian")
            << broken << false << "Ошибка!Не могу проиграть файл";
    }
    // Closing the door on an unplayable CD shows one box in the chosen language and leaves the
    // player closed but set to CD audio. The next click opens the door without a second box.
    void cdThatCannotBePlayed() {
        QFETCH(QString, device);
        QFETCH(bool, english);
        QFETCH(QString, message);
        if (device.isEmpty() && (QFile::exists("/dev/cdrom") || QFile::exists("/dev/sr0")))
            QSKIP("this machine has a CD drive");
        w->MediaPlayer1->setCdDevice(device);
        w->SetLanguage(english);
        playWav();
        clickCdEject();
        clickCdEject();
        QCOMPARE(qarn::test::shownBoxes(), QStringList{message});
        QCOMPARE(m_door->calls, (QStringList{"open", "close"}));
        QVERIFY(!w->CdDoorOpen);
        QCOMPARE(w->MediaPlayer1->DeviceType(), dtCDAudio);
        QVERIFY(!w->MediaPlayer1->isOpen());

        clickCdEject();
        QCOMPARE(m_door->calls, (QStringList{"open", "close", "open"}));
        QVERIFY(w->CdDoorOpen);
        QCOMPARE(qarn::test::shownBoxes().size(), 1);
    }
};

QTEST_MAIN(TestVolumeAndCd)
#include "tst_volume_and_cd.moc"
