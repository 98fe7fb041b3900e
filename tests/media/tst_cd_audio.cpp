// Audio CD: packed track/minute/second/frame times, the TOC of a BIN/CUE image, the door.
#include "MediaFixtures.h"
#include "TestEnv.h"
#include "media/engine/CdAudio.h"
#include "platform/CdDoor.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cdio/cdio.h>
#include <cdio/logging.h>

using namespace qarn::playback;

namespace {

// Packs a CD position into one word, one field per byte from low to high: track, minutes, seconds,
// frames (75 frames to a second). For example, packed(1, 1, 1, 25) is 1 | 1 << 8 | 1 << 16 | 25 <<
// 24, which is 61 s and 25 frames, or frame 4600 of track 1.
quint32 packed(int track, int minutes, int seconds, int frames) {
    return quint32(track) | quint32(minutes) << 8 | quint32(seconds) << 16 | quint32(frames) << 24;
}

// Three tracks: 0..5000, 5000..9000, 9000..9500 sectors, the disc starting at sector 150.
CdToc sampleToc() {
    // The last start is the lead-out. Frame numbers in the rows below count from the first track's
    // start, so sector 150 is frame 0.
    CdToc toc;
    toc.starts = {150, 5150, 9150, 9650};
    return toc;
}

// What libcdio says at any level: asked to act on a path that is no drive, it always says
// something.
int g_cdioMessages = 0;
// Installed as libcdio's log handler, so that any call into libcdio shows up as a nonzero count.
void countMessage(cdio_log_level_t, const char*) {
    ++g_cdioMessages;
}

} // namespace

class tst_CdAudio : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // Frames map to packed times measured from the start of their own track. Frame 4999 is 66 s
    // and 49 frames into track 1, so 1 min 6 s 49. Frame 9074 is 74 frames past track 3's start at
    // 9000. The end of the disc (9500) is 500 frames, or 6 s 50, into track 3.
    void packsPositionsWithinTracks_data() {
        QTest::addColumn<int>("frame");
        QTest::addColumn<quint32>("position");
        QTest::newRow("disc start") << 0 << packed(1, 0, 0, 0);
        QTest::newRow("minutes, seconds, frames") << 4600 << packed(1, 1, 1, 25);
        QTest::newRow("last frame of track 1") << 4999 << packed(1, 1, 6, 49);
        QTest::newRow("track 2 start") << 5000 << packed(2, 0, 0, 0);
        QTest::newRow("inside track 3") << 9074 << packed(3, 0, 0, 74);
        QTest::newRow("end of the disc") << 9500 << packed(3, 0, 6, 50);
    }
    // Each row is checked both ways, so packing and unpacking must stay exact inverses for every
    // position on the disc.
    void packsPositionsWithinTracks() {
        QFETCH(int, frame);
        QFETCH(quint32, position);
        const CdToc toc = sampleToc();
        QCOMPARE(toc.packedAt(frame), position);
        QCOMPARE(toc.frameOf(position), frame);
    }

    // Out-of-range fields are clamped or carried over rather than refused. Track 0 gives the disc
    // start, and a track past the last gives the last track's start. An offset past the disc end
    // gives the end. An offset past its own track runs on into the next: 70 s is 5250 frames, 250
    // of them past track 1's 5000.
    void unpacksOddValuesSafely_data() {
        QTest::addColumn<quint32>("position");
        QTest::addColumn<int>("frame");
        QTest::newRow("zero is the disc start") << quint32(0) << 0;
        QTest::newRow("track past the last") << packed(9, 0, 0, 0) << 9000;
        QTest::newRow("offset past the end") << packed(3, 50, 0, 0) << 9500;
        QTest::newRow("offset past its track") << packed(1, 1, 10, 0) << 5000 + 250;
    }
    void unpacksOddValuesSafely() {
        QFETCH(quint32, position);
        QFETCH(int, frame);
        QCOMPARE(sampleToc().frameOf(position), frame);
    }

    // A table must hold at least a start and a lead-out, rise without going back, and span more
    // than zero frames but no more than kMaxFrames. A zero-length track inside it is allowed.
    void judgesTheTableOfContents_data() {
        QTest::addColumn<QList<int>>("starts");
        QTest::addColumn<bool>("consistent");
        QTest::newRow("sample") << QList<int>{150, 5150, 9150, 9650} << true;
        QTest::newRow("empty track") << QList<int>{150, 150, 9650} << true;
        QTest::newRow("no lead-out") << QList<int>{150} << false;
        QTest::newRow("out of order") << QList<int>{150, 100, 9650} << false;
        QTest::newRow("empty disc") << QList<int>{150, 150} << false;
        QTest::newRow("span beyond int") << QList<int>{-2000000000, 2000000000} << false;
        QTest::newRow("longest") << QList<int>{0, CdToc::kMaxFrames} << true;
        QTest::newRow("too long") << QList<int>{0, CdToc::kMaxFrames + 1} << false;
    }
    void judgesTheTableOfContents() {
        QFETCH(QList<int>, starts);
        QFETCH(bool, consistent);
        CdToc toc;
        toc.starts.assign(starts.begin(), starts.end());
        QCOMPARE(toc.isConsistent(), consistent);
    }

    // Track lengths of 150, 120 and 90 frames give running starts 0, 150, 270 and the lead-out
    // 360. Each track's start packs to just its track number, because the time fields are zero.
    void readsTheTocOfAnImage() {
        QTemporaryDir dir;
        const qarn::test::CdImage image = qarn::test::writeCdImage(dir.path(), {150, 120, 90});
        const CdToc toc = readCdToc(image.cue);
        QCOMPARE(toc.device, image.cue);
        QCOMPARE(toc.firstTrack, 1);
        QCOMPARE(toc.trackCount(), 3);
        QCOMPARE(toc.starts, (std::vector<int>{0, 150, 270, 360}));
        for (int n = 1; n <= 3; ++n)
            QCOMPARE(toc.trackStart(n), quint32(n));
    }

    void refusesWhatIsNoAudioCd_data() {
        QTest::addColumn<QByteArray>("cue");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing image") << QByteArray() << "not found";
        QTest::newRow("cue sheet without tracks")
            << QByteArray("FILE \"disc.bin\" BINARY\n") << "has no tracks";
        QTest::newRow("data track only")
            << QByteArray(
                   "FILE \"disc.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n")
            << "no audio tracks";
    }
    // The good image is written first, so disc.bin exists and only the cue text of the row
    // differs. An empty row instead names a cue file that was never written.
    void refusesWhatIsNoAudioCd() {
        QFETCH(QByteArray, cue);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        // libcdio finds the BIN beside the cue sheet by the sheet's own name.
        qarn::test::writeCdImage(dir.path(), {150});
        const QString path = dir.filePath(cue.isEmpty() ? "absent.cue" : "disc.cue");
        if (!cue.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(cue);
        }
        try {
            readCdToc(path);
            QFAIL("accepted");
        } catch (const CdError& e) {
            QVERIFY2(QString::fromUtf8(e.what()).contains(reason), e.what());
        }
    }

    // The test is skipped when a real drive exists, so that its tray is never moved. Without a
    // drive, the three calls together must return within 5 s.
    void doorWithoutDriveIsIgnored() {
        char* drive = cdio_get_default_device(nullptr);
        if (drive) {
            cdio_free(drive);
            QSKIP("this machine has a CD drive; its tray is left alone");
        }
        qarn::SystemCdDoor door;
        QElapsedTimer clock;
        clock.start();
        door.open();
        door.close();
        door.open();
        QVERIFY(clock.elapsed() < 5000);
    }

    // A CD image, or any path that is not a drive, has no door: libcdio is not even asked.
    void doorOfWhatIsNoDriveDoesNothing_data() {
        QTest::addColumn<QString>("path");
        // The image is written into the member directory, because a directory local to this
        // function would be removed before the test rows run.
        QVERIFY(m_dir.isValid());
        const qarn::test::CdImage image = qarn::test::writeCdImage(m_dir.path(), {150, 75});
        QVERIFY(!image.cue.isEmpty());
        QTest::newRow("CD image") << image.cue;
        QTest::newRow("its data file") << image.bin;
        QTest::newRow("folder") << m_dir.path();
        QTest::newRow("missing path") << m_dir.filePath("sr9");
    }
    void doorOfWhatIsNoDriveDoesNothing() {
        QFETCH(QString, path);
        const QByteArray before = qarn::test::readBytes(path);
        qarn::SystemCdDoor door(QFile::encodeName(path));
        g_cdioMessages = 0;
        const cdio_log_level_t level = cdio_loglevel_default;
        // libcdio is set to log everything, so that even one debug-level call would be counted.
        // The old level and handler are put back before any check, because a failing QCOMPARE
        // returns at once and would otherwise leave them changed.
        const cdio_log_handler_t previous = cdio_log_set_handler(countMessage);
        cdio_loglevel_default = CDIO_LOG_DEBUG;
        door.open();
        door.close();
        cdio_loglevel_default = level;
        cdio_log_set_handler(previous);
        QCOMPARE(g_cdioMessages, 0);
        // Besides making no libcdio call, the door must leave the file's bytes untouched.
        QCOMPARE(qarn::test::readBytes(path), before);
    }
};

// The tests run under a core application, with no GUI.
QTEST_GUILESS_MAIN(tst_CdAudio)
#include "tst_cd_audio.moc"
