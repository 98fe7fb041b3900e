// The media formats listed once, and what the open dialog, a dropped folder and the desktop's
// media controls make of them.
#include "core/media/PlayerStatus.h"
#include "core/playlist/OpenPatterns.h"

#include <QtTest>

using namespace qarn;

// Checks the single format list against what the open dialog, a dropped folder and the desktop
// integration derive from it.
class TestMediaFormats : public QObject {
    Q_OBJECT
private slots:
    // The dialog offers five filters in this order; each extension appears in lowercase and
    // uppercase only, and the first filter is the union of the sound, video and playlist
    // extensions.
    void openDialogOffersEachKindInBothCases_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("filter");
        QTest::newRow("all formats")
            << 0
            << "All formats (*.mp3 *.MP3 *.wav *.WAV *.wma *.WMA *.mid *.MID *.avi *.AVI *.mpeg "
               "*.MPEG *.wmv *.WMV *.qpl *.QPL *.wpl *.WPL)";
        QTest::newRow("sounds") << 1
                                << "All sounds (*.mp3 *.MP3 *.wav *.WAV *.wma *.WMA *.mid *.MID)";
        QTest::newRow("video") << 2 << "All video (*.avi *.AVI *.mpeg *.MPEG *.wmv *.WMV)";
        QTest::newRow("playlists") << 3 << "Playlists (*.qpl *.QPL *.wpl *.WPL)";
        QTest::newRow("every file last") << 4 << "All files (*)";
    }
    void openDialogOffersEachKindInBothCases() {
        QFETCH(int, row);
        QFETCH(QString, filter);
        QCOMPARE(openDialogFilters().size(), 5);
        QCOMPARE(openDialogFilters().at(row), filter);
    }

    // Unlike the dialog filters, dropped names match their extension in any case, as clip.MpEg
    // shows; playlists are left out, and a name that is only an extension is refused.
    void droppedFolderTakesMediaButNoPlaylists_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("sound") << "song.mp3" << true;
        QTest::newRow("capital extension") << "SONG.MP3" << true;
        QTest::newRow("mixed case") << "clip.MpEg" << true;
        QTest::newRow("midi") << "tune.mid" << true;
        QTest::newRow("video") << "film.wmv" << true;
        QTest::newRow("own playlist") << "album.qpl" << false;
        QTest::newRow("other playlist") << "album.wpl" << false;
        QTest::newRow("only an extension") << ".mp3" << false;
        QTest::newRow("other format") << "cover.jpg" << false;
    }
    void droppedFolderTakesMediaButNoPlaylists() {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        QCOMPARE(isOpenDialogMedia(name), taken);
    }

    // Two formats, wav and midi, each give two MIME types, kept next to each other in format
    // order.
    void desktopIsToldTheTypesInTheFormatsOrder() {
        QCOMPARE(supportedMimeTypes(),
                 (QStringList{"audio/mpeg", "audio/x-wav", "audio/wav", "audio/x-ms-wma",
                              "audio/midi", "audio/x-midi", "video/x-msvideo", "video/mpeg",
                              "video/x-ms-wmv", "application/x-qarn-playlist"}));
        // The menu entry offers the player for the same types: a file manager's "Open with".
        QFile entry(QStringLiteral(QARN_SOURCE_DIR "/desktop/org.example.qarn.Player.desktop"));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QStringList mimeLines;
        // mid(9) skips the nine characters of MimeType=; every such line is collected, so a second
        // or a missing line fails the comparison.
        for (const QByteArray& line : entry.readAll().split('\n'))
            if (line.startsWith("MimeType="))
                mimeLines << QString::fromUtf8(line.mid(9));
        // The entry must hold exactly one MimeType line: the types joined by semicolons, with a
        // closing semicolon.
        QCOMPARE(mimeLines, QStringList{supportedMimeTypes().join(';') + ';'});
    }
};

QTEST_GUILESS_MAIN(TestMediaFormats)
#include "tst_media_formats.moc"
