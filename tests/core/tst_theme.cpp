// The theme's layout arithmetic, its scheme file, the playlist's window arithmetic and the shape a
// colour key leaves of a picture.
#include "core/settings/ProfileFile.h"
#include "core/theme/BitmapFile.h"
#include "core/theme/KeyShape.h"
#include "core/theme/ThemeLayout.h"
#include "core/theme/ThemeScheme.h"

#include <QtTest>

using namespace qarn;

namespace {

// The stored layout's controls, with the theme's 23 x 23 pictures and a bar of 147 x 29.
PanelGeometry storedPanel(int labelHeight = 13) {
    PanelGeometry g;
    g.play = {9, 0, 23, 23};
    g.pause = {9, 0, 23, 23};
    g.stop = {35, 0, 23, 23};
    g.cdEject = {64, 0, 23, 23};
    g.eject = {96, 0, 23, 23};
    g.tracks = {153, 0, 24, 24};
    g.exity = {177, 0, 24, 24};
    g.trackBar1 = {0, 27, 147, 29};
    // The label's top 26 plus this height gives its bottom, 39 by default, which the play-list
    // rows move by passing other heights.
    g.label1 = {136, 26, 40, labelHeight};
    g.image1 = {152, 24, 13, 13};
    g.repeatT = {152, 36, 13, 13};
    g.repeatF = {152, 36, 13, 13};
    g.volumeT = {161, 41, 13, 13};
    g.minimity = {129, 41, 13, 13};
    g.playList = {0, 58, 201, 69};
    g.trackBar2 = {176, 0, 25, 65};
    g.trackBar3 = {176, 0, 73, 25};
    return g;
}

// A bitmap's two headers with the information header of `infoSize` bytes.
QByteArray bitmapHeaders(int width, int height, int bits, int compression = 0,
                         quint32 imageBytes = 0, quint32 infoSize = 40) {
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("BM", 2);
    // The file size and reserved fields stay zero; the pixel offset is the 14 bytes of this header
    // plus the information header, 54 with 40 bytes, and the information header opens with its own
    // size.
    s << quint32(0) << quint32(0) << quint32(14 + infoSize) << infoSize;
    // A 12-byte OS/2 header stores width and height in 16 bits and has no compression field; the
    // 40-byte one stores them as signed 32 bits, so a negative height can mark a top-down picture.
    if (infoSize == 12) {
        s << quint16(width) << quint16(height) << quint16(1) << quint16(bits);
    } else {
        // After compression come the image-size field, the two resolutions and the two palette
        // counts, all zero except the image size the caller gives.
        s << qint32(width) << qint32(height) << quint16(1) << quint16(bits) << quint32(compression)
          << imageBytes << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    }
    return b;
}

// A whole bitmap file with a 40-byte information header; palette and masks as 0xRRGGBB.
QByteArray bitmapFile(int width, int height, int bits, int compression, const QByteArray& pixels,
                      const QList<quint32>& palette = {}, const QList<quint32>& masks = {}) {
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // Masks and palette entries take 4 bytes each between the 54 header bytes and the pixels: an
    // 8-bit picture with the four greys has its pixels at 54 + 16 = 70.
    const quint32 pixelsAt = 14 + 40 + 4 * quint32(masks.size() + palette.size());
    s.writeRawData("BM", 2);
    s << quint32(pixelsAt + pixels.size()) << quint32(0) << pixelsAt;
    s << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(bits)
      << quint32(compression) << quint32(pixels.size()) << qint32(0) << qint32(0)
      << quint32(palette.size()) << quint32(0);
    // The three masks, red then green then blue, come straight after the 40-byte header and before
    // any palette, where compression 3 (bit fields) has them.
    for (quint32 m : masks)
        s << m;
    for (quint32 c : palette)
        s << c; // blue, green, red, then a zero byte
    b += pixels;
    return b;
}

// The row's text becomes the contents of a profile named scheme.INI.
ProfileFile scheme(const QByteArray& text) {
    return ProfileFile(QStringLiteral("scheme.INI"), text);
}

} // namespace

class TestTheme : public QObject {
    Q_OBJECT
private slots:
    void buttonRowAndBarFollowTheSpace_data() {
        QTest::addColumn<int>("space");
        QTest::addColumn<QList<int>>("lefts"); // Play, Pause, Stop, CdEject, Eject, Tracks, Exity
        // Each button starts one space after the one before: with space 1, Stop is at 1 + 23 + 1 =
        // 25 and Exity at 97 + 24 + 1 = 122, since Tracks is 24 wide; Pause shares Play's place.
        QTest::newRow("space 1") << 1 << QList<int>{1, 1, 25, 49, 73, 97, 122};
        QTest::newRow("space 3") << 3 << QList<int>{3, 3, 29, 55, 81, 107, 134};
        // Space 0 puts the buttons edge to edge from the window's left.
        QTest::newRow("space 0") << 0 << QList<int>{0, 0, 23, 46, 69, 92, 116};
    }
    void buttonRowAndBarFollowTheSpace() {
        QFETCH(int, space);
        QFETCH(QList<int>, lefts);
        const PanelGeometry g = layOutPanel(storedPanel(), space);
        QCOMPARE((QList<int>{g.play.x(), g.pause.x(), g.stop.x(), g.cdEject.x(), g.eject.x(),
                             g.tracks.x(), g.exity.x()}),
                 lefts);
        // Every row button is moved to the top, whatever its stored top.
        for (const QRect& r : {g.play, g.pause, g.stop, g.cdEject, g.eject, g.tracks, g.exity})
            QCOMPARE(r.y(), 0);
        // The bar sits right under the 23-pixel button row, not at its stored 27, and keeps its
        // stored size for every space.
        QCOMPARE(g.trackBar1.topLeft(), QPoint(0, 23));
        QCOMPARE(g.trackBar1.size(), QSize(147, 29));
    }

    void playListGoesUnderTheBarOrTwelveUnderTheLabel_data() {
        QTest::addColumn<int>("labelHeight");
        QTest::addColumn<int>("playListTop");
        // The play list's top is the larger of the bar's bottom, 23 + 29 = 52, and the label's top
        // plus height plus 12: here 26 + 13 + 12 = 51, so the bar wins.
        QTest::newRow("one-line label, bottom 39") << 13 << 52;
        // 26 + 26 = 52 and 52 + 12 = 64, which passes the bar's 52.
        QTest::newRow("two-line label, bottom 52") << 26 << 64;
        QTest::newRow("label ending 12 above the bar's bottom") << 14 << 52;
        // 26 + 15 = 41 and 41 + 12 = 53 passes the bar's 52 by one, while the row before ties at
        // 52; together they pin the boundary.
        QTest::newRow("label ending 11 above it") << 15 << 53;
    }
    void playListGoesUnderTheBarOrTwelveUnderTheLabel() {
        QFETCH(int, labelHeight);
        QFETCH(int, playListTop);
        const PanelGeometry g = layOutPanel(storedPanel(labelHeight), 1);
        QCOMPARE(g.playList, QRect(0, playListTop, 201, 69));
    }

    void iconsAndSlidersFollowTheLabel() {
        const PanelGeometry g = layOutPanel(storedPanel(), 1);
        // With space 1 the label starts at 147, the right edge of the 147-wide bar at 0, and keeps
        // its stored top 26 and its size.
        QCOMPARE(g.label1, QRect(147, 26, 40, 13));
        // The image goes one space right of the label's right edge, 147 + 40 + 1 = 188; it and the
        // repeat icons keep their stored tops 24 and 36.
        QCOMPARE(g.image1, QRect(188, 24, 13, 13));
        QCOMPARE(g.repeatT, QRect(188, 36, 13, 13));
        QCOMPARE(g.repeatF, QRect(188, 36, 13, 13));
        // The volume icon and Minimity form a second column at 188 + 13 + 1 = 202, the volume icon
        // level with the repeat icons and Minimity level with the image, not at their stored top
        // 41.
        QCOMPARE(g.volumeT, QRect(202, 36, 13, 13));
        QCOMPARE(g.minimity, QRect(202, 24, 13, 13));
        // Both sliders start at 217 with their stored sizes; for the volume slider the rule below
        // gives 36 - 13 / 2 = 36 - 6 = 30.
        QCOMPARE(g.trackBar2, QRect(217, 0, 25, 65));
        // The volume bar: the volume icon's top less half its height, truncated.
        QCOMPARE(g.trackBar3, QRect(217, 30, 73, 25));
        // The panel spans to 215, the right edge of the icons at 202, so the sliders at 217 lie
        // outside it, and down to 121, the play list's top 52 plus its 69 rows.
        QCOMPARE(panelSizeFor(g), QSize(215, 121));
    }

    void activationPutsThePlayListBack_data() {
        QTest::addColumn<int>("barBottom");
        QTest::addColumn<int>("labelBottom");
        QTest::addColumn<int>("repeatBottom");
        QTest::addColumn<int>("top");
        // The bar's bottom is kept when nothing beneath the buttons reaches lower.
        QTest::newRow("default sizes") << 52 << 39 << 49 << 52;
        // A bar above the label's bottom takes the label's bottom 52, even though the repeat
        // icon's 49 + 5 = 54 would be lower.
        QTest::newRow("bar above the label's bottom") << 40 << 52 << 49 << 52;
        // A bar above only the repeat icon's bottom yields that bottom plus 5: 49 + 5 = 54.
        QTest::newRow("bar above the repeat icon's bottom") << 45 << 39 << 49 << 54;
        // Equal bottoms keep the bar's own 49, so each comparison is strict.
        QTest::newRow("equal bottoms count as not above") << 49 << 49 << 49 << 49;
    }
    void activationPutsThePlayListBack() {
        QFETCH(int, barBottom);
        QFETCH(int, labelBottom);
        QFETCH(int, repeatBottom);
        QFETCH(int, top);
        QCOMPARE(playListTopOnActivation(barBottom, labelBottom, repeatBottom), top);
    }

    void hidingThePlayListByHandLeavesTheBar() {
        // 310 - 69 + 29 = 270: the play list's 69 rows come off and 29, the stored bar's height,
        // stay.
        QCOMPARE(heightWithoutPlayList(310, 69, 29), 270);
    }

    void schemeKeysAndTheirFailures_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<quint32>("back");
        QTest::addColumn<int>("style"); // SchemeStyle
        QTest::addColumn<QSize>("bar");
        QTest::addColumn<int>("space");
        QTest::addColumn<bool>("onTop");
        const auto none = int(SchemeStyle::None);
        const auto transparent = int(SchemeStyle::Transparent);
        const auto unchanged = int(SchemeStyle::Unchanged);
        const QSize bar(147, 29);
        // With no text every key takes its default: the key colour, Transparent, a 147 x 29 bar,
        // space 1 and not on top.
        QTest::newRow("missing file: every default")
            << QByteArray() << kKeyColour << transparent << bar << 1 << false;
        QTest::newRow("every key")
            << QByteArray("[Color]\nback=255\n[Form]\nStyle=None\nIsOnTop=1\n[Sizes]\n"
                          "TrackBarW=190\nTrackBarH=33\nSpace=3\n")
            << 255u << none << QSize(190, 33) << 3 << true;
        // Section and key names match in any case, and numbers may carry a $ or 0x prefix; the
        // absent Style still reads as Transparent.
        QTest::newRow("names in any case, hexadecimal numbers")
            << QByteArray("[color]\nBACK=$FF00\n[sizes]\nspace=0x2\n") << 0xFF00u << transparent
            << bar << 2 << false;
        // A value that is not wholly a number, such as 1px, yes or an empty one, leaves that key
        // at its default rather than failing the read.
        QTest::newRow("text where numbers belong")
            << QByteArray("[Color]\nback=blue\n[Form]\nIsOnTop=yes\n[Sizes]\nTrackBarW=wide\n"
                          "TrackBarH=\nSpace=1px\n")
            << kKeyColour << transparent << bar << 1 << false;
        // Sizes are clamped, not refused: -5 becomes the least bar width, and 100000 the greatest
        // bar height and the greatest space.
        QTest::newRow("negative and huge sizes held in range")
            << QByteArray("[Sizes]\nTrackBarW=-5\nTrackBarH=100000\nSpace=100000\n") << kKeyColour
            << transparent << QSize(kTrackBarMinWidth, kTrackBarMaxHeight) << kMaxSpace << false;
        // A negative space clamps to 0 and a width of 5000 to the greatest width, while the height
        // that is not given stays 29.
        QTest::newRow("negative space")
            << QByteArray("[Sizes]\nSpace=-7\nTrackBarW=5000\n") << kKeyColour << transparent
            << QSize(kTrackBarMaxWidth, 29) << 0 << false;
        // -1 has every bit set; only the low 24 bits are kept, giving 0xFFFFFF.
        QTest::newRow("colour keeps its low 24 bits")
            << QByteArray("[Color]\nback=-1\n") << 0xFFFFFFu << transparent << bar << 1 << false;
        // The Style value must match a known name exactly: a wrong case, the word Default, a
        // trailing blank or an empty value all give Unchanged, whereas a missing Style gives
        // Transparent.
        QTest::newRow("Style in lower case changes nothing")
            << QByteArray("[Form]\nStyle=none\n") << kKeyColour << unchanged << bar << 1 << false;
        QTest::newRow("Style Default changes nothing")
            << QByteArray("[Form]\nStyle=Default\n") << kKeyColour << unchanged << bar << 1
            << false;
        QTest::newRow("Style with a blank after it")
            << QByteArray("[Form]\nStyle=Transparent \n") << kKeyColour << unchanged << bar << 1
            << false;
        QTest::newRow("empty Style")
            << QByteArray("[Form]\nStyle=\n") << kKeyColour << unchanged << bar << 1 << false;
        // Among the values shown, only 1 turns IsOnTop on; 0 and yes both read as false.
        QTest::newRow("IsOnTop=0")
            << QByteArray("[Form]\nIsOnTop=0\n") << kKeyColour << transparent << bar << 1 << false;
    }
    void schemeKeysAndTheirFailures() {
        QFETCH(QByteArray, text);
        QFETCH(quint32, back);
        QFETCH(int, style);
        QFETCH(QSize, bar);
        QFETCH(int, space);
        QFETCH(bool, onTop);
        const ThemeScheme s = ThemeScheme::read(scheme(text));
        QCOMPARE(s.back, back);
        QCOMPARE(int(s.styleKind()), style);
        QCOMPARE(QSize(s.trackBarW, s.trackBarH), bar);
        QCOMPARE(s.space, space);
        QCOMPARE(s.isOnTop, onTop);
    }

    void storedThemeMustLieInsideThems_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("inside");
        // A folder counts only when it is an absolute path lying below /p/thems/, not thems
        // itself.
        QTest::newRow("a theme") << "/p/thems/blue/" << true;
        QTest::newRow("a theme's sub-folder") << "/p/thems/blue/dark/" << true;
        QTest::newRow("thems itself") << "/p/thems/" << false;
        QTest::newRow("the program folder") << "/p/" << false;
        QTest::newRow("elsewhere") << "/home/user/thems/blue/" << false;
        // A path that leaves thems through .. fails even though its text begins with /p/thems/.
        QTest::newRow("out again through ..") << "/p/thems/../secret/" << false;
        // The prefix must end at a folder boundary, so /p/themsX/ is not inside.
        QTest::newRow("a look-alike name") << "/p/themsX/blue/" << false;
        QTest::newRow("relative") << "thems/blue/" << false;
    }
    void storedThemeMustLieInsideThems() {
        QFETCH(QString, folder);
        QFETCH(bool, inside);
        QCOMPARE(isInThemesFolder(folder, "/p"), inside);
        // The predicate accepts every folder, so only the place decides; any folder outside thems
        // falls back to /p/thems/default/.
        const QString chosen = themeFolderFrom(folder, "/p", [](const QString&) { return true; });
        QCOMPARE(chosen, inside ? folder : QString("/p/thems/default/"));
    }

    void bitmapHeadersGiveSizeAndLength_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("size"); // invalid: no bitmap
        QTest::addColumn<qint64>("fileBytes");
        // 23 pixels of 24 bits are 69 bytes, padded to 72.
        QTest::newRow("24 bits") << bitmapHeaders(23, 23, 24) << QSize(23, 23) << qint64(54 + 1656);
        // A negative height marks a top-down picture; the size takes its magnitude, 2 rows of 72
        // bytes.
        QTest::newRow("top-down") << bitmapHeaders(23, -2, 24) << QSize(23, 2) << qint64(54 + 144);
        // 33 one-bit pixels need 5 bytes, padded to 8.
        QTest::newRow("1 bit") << bitmapHeaders(33, 1, 1) << QSize(33, 1) << qint64(54 + 8);
        // For run-length data the length comes from the image-size field, 2 here, not from the
        // 10000 x 10000 size, which is still accepted.
        QTest::newRow("run-length coded")
            << bitmapHeaders(10000, 10000, 8, 1, 2) << QSize(10000, 10000) << qint64(54 + 2);
        // The 12-byte header puts the pixels at 14 + 12 = 26; 4 pixels of 3 bytes make 12, already
        // a multiple of 4, and 2 rows make 24.
        QTest::newRow("OS/2 header")
            << bitmapHeaders(4, 2, 24, 0, 0, 12) << QSize(4, 2) << qint64(26 + 24);
        // Any magic other than BM gives no header.
        QTest::newRow("no BM") << QByteArray("PM") + bitmapHeaders(2, 2, 24).mid(2) << QSize()
                               << qint64(0);
        // 30 bytes end inside the 54 the two headers need.
        QTest::newRow("cut in the header")
            << bitmapHeaders(2, 2, 24).left(30) << QSize() << qint64(0);
        QTest::newRow("no width") << bitmapHeaders(0, 2, 24) << QSize() << qint64(0);
        QTest::newRow("64 bits a pixel") << bitmapHeaders(2, 2, 64) << QSize() << qint64(0);
        // A picture 2^31 - 1 pixels square at 32 bits is refused.
        QTest::newRow("2^31 - 1 pixels wide")
            << bitmapHeaders(0x7FFFFFFF, 0x7FFFFFFF, 32) << QSize() << qint64(0);
        // One-bit rows of one pixel still take 4 bytes each, so 2^24 rows make 4 * 2^24 bytes, and
        // the header is accepted.
        QTest::newRow("2^24 pixels high") << bitmapHeaders(1, 1 << 24, 1) << QSize(1, 1 << 24)
                                          << qint64(54 + 4 * (qint64(1) << 24));
        QTest::newRow("PNG") << QByteArray("\x89PNG\r\n\x1a\n0123456789012345678901234") << QSize()
                             << qint64(0);
    }
    void bitmapHeadersGiveSizeAndLength() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, size);
        QFETCH(qint64, fileBytes);
        // Only the headers are given, so these rows can claim sizes far beyond their bytes.
        const std::optional<BitmapHeader> header = readBitmapHeader(bytes);
        QCOMPARE(header.has_value(), size.isValid());
        if (header) {
            QCOMPARE(header->size, size);
            QCOMPARE(header->fileBytes, fileBytes);
        }
    }

    void bitmapPixels_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("size");            // invalid: refused
        QTest::addColumn<QList<quint32>>("pixels"); // 0xRRGGBB from the top row down
        // The four greys are indices 0 to 3; sixteen holds i * 0x111111, so entry 15 is 0xFFFFFF.
        const QList<quint32> grey{0x000000, 0x111111, 0x222222, 0x333333};
        QList<quint32> sixteen;
        for (quint32 i = 0; i < 16; ++i)
            sixteen << i * 0x111111;
        // The bottom row is stored first and each pixel is blue, green, red, so 00 00 FF is red
        // 0xFF0000, listed third; each 6-byte row is padded by two zero bytes to 8.
        QTest::newRow("24 bits, bottom row first")
            << bitmapFile(2, 2, 24, 0, QByteArray::fromHex("0000FF 00FF00 0000 FF0000 FFFFFF 0000"))
            << QSize(2, 2) << QList<quint32>{0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00};
        // With a negative height the rows are stored top first; each 3-byte pixel gets one pad
        // byte.
        QTest::newRow("24 bits, top row first")
            << bitmapFile(1, -2, 24, 0, QByteArray::fromHex("0000FF 00 0000FF00")) << QSize(1, 2)
            << QList<quint32>{0xFF0000, 0xFF0000};
        // Indices 2, 0, 1 pick from the greys; the fourth byte is row padding.
        QTest::newRow("8 bits") << bitmapFile(3, 1, 8, 0, QByteArray::fromHex("020001 00"), grey)
                                << QSize(3, 1) << QList<quint32>{0x222222, 0x000000, 0x111111};
        // Index 9 is past the four entries and comes out as 0x000000.
        QTest::newRow("8 bits, an index past the palette")
            << bitmapFile(1, 1, 8, 0, QByteArray::fromHex("09000000"), grey) << QSize(1, 1)
            << QList<quint32>{0x000000};
        // The high half of each byte comes first: 1, F, 2, with the last half-byte unused.
        QTest::newRow("4 bits") << bitmapFile(3, 1, 4, 0, QByteArray::fromHex("1F20 0000"), sixteen)
                                << QSize(3, 1) << QList<quint32>{0x111111, 0xFFFFFF, 0x222222};
        // A1 80 is 10100001 1 from the most significant bit, one pixel a bit, 1 picking white.
        QTest::newRow("1 bit") << bitmapFile(9, 1, 1, 0, QByteArray::fromHex("A180 0000"),
                                             {0x000000, 0xFFFFFF})
                               << QSize(9, 1) << QList<quint32>{0xFFFFFF, 0, 0xFFFFFF, 0,       0,
                                                                0,        0, 0xFFFFFF, 0xFFFFFF};
        // With compression 0, 16 bits are 5-5-5: 0x7C00 is full red and 0x001F full blue, each 31
        // scaled to 255.
        QTest::newRow("16 bits, 5-5-5") << bitmapFile(2, 1, 16, 0, QByteArray::fromHex("007C1F00"))
                                        << QSize(2, 1) << QList<quint32>{0xFF0000, 0x0000FF};
        // The masks give 5 red, 6 green and 5 blue bits: 0x07E0 is full green and 0xFFFF white.
        QTest::newRow("16 bits, 5-6-5 fields")
            << bitmapFile(2, 1, 16, 3, QByteArray::fromHex("E007FFFF"), {},
                          {0xF800, 0x07E0, 0x001F})
            << QSize(2, 1) << QList<quint32>{0x00FF00, 0xFFFFFF};
        // The fourth byte 0x99 is skipped and the pixel reads as blue 10, green 20, red 30.
        QTest::newRow("32 bits, its alpha not read")
            << bitmapFile(1, 1, 32, 0, QByteArray::fromHex("10203099")) << QSize(1, 1)
            << QList<quint32>{0x302010};
        // The masks take red, green and blue from the top three bytes of the little-endian word
        // 0xAABBCC00.
        QTest::newRow("32 bits, fields") << bitmapFile(1, 1, 32, 3, QByteArray::fromHex("00CCBBAA"),
                                                       {}, {0xFF000000, 0x00FF0000, 0x0000FF00})
                                         << QSize(1, 1) << QList<quint32>{0xAABBCC};
        // Three 1s; an end of line; three stored as they are (2, 3, 1); an end of line; a
        // move one to the right; one 2; the end. What no code reaches keeps entry 0.
        QTest::newRow("8 bits, run-length coded")
            << bitmapFile(4, 3, 8, 1,
                          QByteArray::fromHex("0301 0000 0003 020301 00 0000 00020100 0102 0001"),
                          grey)
            << QSize(4, 3) << QList<quint32>{0x000000, 0x222222, 0x000000, 0x000000,  // top row
                                             0x222222, 0x333333, 0x111111, 0x000000,  //
                                             0x111111, 0x111111, 0x111111, 0x000000}; // bottom row
        // 04 12 is four pixels alternating 1 and 2; 00 03 stores three half-bytes F, 1, E, of
        // which only F fits the five-pixel row; 00 01 ends the picture.
        QTest::newRow("4 bits, run-length coded")
            << bitmapFile(5, 1, 4, 2, QByteArray::fromHex("0412 0003 F1E0 0001"), sixteen)
            << QSize(5, 1) << QList<quint32>{0x111111, 0x222222, 0x111111, 0x222222, 0xFFFFFF};
        // A run and an end of line with no end-of-picture code is refused.
        QTest::newRow("run-length coded without its end")
            << bitmapFile(4, 2, 8, 1, QByteArray::fromHex("0301 0000"), grey) << QSize()
            << QList<quint32>{};
        // 2 x 2 at 24 bits needs two 8-byte rows; only 6 bytes are given.
        QTest::newRow("cut off") << bitmapFile(2, 2, 24, 0, QByteArray::fromHex("0000FF 00FF00"))
                                 << QSize() << QList<quint32>{};
        // The cut leaves 6 of the palette's 16 bytes.
        QTest::newRow("a palette cut off")
            << bitmapFile(1, 1, 8, 0, QByteArray(), grey).left(14 + 40 + 6) << QSize()
            << QList<quint32>{};
        // Compression 4, JPEG data, is refused.
        QTest::newRow("JPEG inside") << bitmapFile(1, 1, 24, 4, QByteArray::fromHex("00000000"))
                                     << QSize() << QList<quint32>{};
        // Bit fields with 24 bits are refused, though 16 and 32 take them above.
        QTest::newRow("24 bits with fields")
            << bitmapFile(1, 1, 24, 3, QByteArray::fromHex("00000000"), {}, {1, 2, 4}) << QSize()
            << QList<quint32>{};
        // An OS/2 file: pixels at 0x20 = 14 + 12 + 6, after the 12-byte header and two 3-byte
        // palette entries, red then green; the row is indices 1, 0 and two pad bytes.
        QByteArray os2 = QByteArray::fromHex("424D 00000000 00000000 20000000"
                                             "0C000000 0200 0100 0100 0800"
                                             "0000FF 00FF00"
                                             "0100 0000");
        QTest::newRow("OS/2 header") << os2 << QSize(2, 1) << QList<quint32>{0x00FF00, 0xFF0000};
        // 100 x 100 is 10000 pixels, past the 64 x 64 = 4096 the test allows, so it is refused.
        QTest::newRow("more pixels than allowed")
            << bitmapFile(100, 100, 8, 1, QByteArray::fromHex("0001"), grey) << QSize()
            << QList<quint32>{};
    }
    void bitmapPixels() {
        QFETCH(QByteArray, file);
        QFETCH(QSize, size);
        QFETCH(QList<quint32>, pixels);
        // The second argument caps the pixel count at 4096.
        const std::optional<Bitmap> bitmap = decodeBitmap(file, 64 * 64);
        QCOMPARE(bitmap.has_value(), size.isValid());
        if (!bitmap)
            return;
        QCOMPARE(bitmap->size, size);
        QList<quint32> rgb;
        // Every pixel must come out opaque, whatever the file held; only red, green and blue are
        // then compared.
        for (quint32 p : bitmap->pixels) {
            QCOMPARE(p >> 24, 0xFFu);
            rgb << (p & 0xFFFFFF);
        }
        QCOMPARE(rgb, pixels);
    }

    void keyShapeCoversExactlyTheOtherPixels() {
        const quint32 key = rgbOfStoredColour(kKeyColour);
        QCOMPARE(key, 0xE2E2E2u);
        // A stored colour keeps red in its low byte, so 255 turns into 0xFF0000.
        QCOMPARE(rgbOfStoredColour(255), 0xFF0000u);
        // 6 x 5: a 2 x 2 block, the same two rows again below a key row, and a lone pixel.
        const quint32 k = 0xFF000000 | key, o = 0xFF102030;
        // Rows of 6 pixels, top row first, passed below with a stride of 6.
        const quint32 pixels[5][6] = {
            {k, o, o, k, k, k}, {k, o, o, k, k, k}, {k, k, k, k, k, k},
            {o, k, k, k, o, o}, {k, k, k, k, k, o},
        };
        // Alpha and the key's alpha do not count.
        const std::vector<QRect> rects = shapeWithoutKey(&pixels[0][0], 6, 5, 6, 0x00FFFFFF & key);
        // Runs of other pixels become rectangles top to bottom, left to right; a run with the same
        // span in the next row grows the rectangle, so rows 0 and 1 make one 2 x 2, while (5, 4)
        // stays apart from the wider run above it.
        const std::vector<QRect> expected{QRect(1, 0, 2, 2), QRect(0, 3, 1, 1), QRect(4, 3, 2, 1),
                                          QRect(5, 4, 1, 1)};
        QCOMPARE(rects, expected);
    }

    void keyShapeOfAllKeyAndNoKey() {
        const quint32 k = 0xFFE2E2E2;
        std::vector<quint32> all(12, k);
        // A picture of nothing but key leaves no rectangle.
        QVERIFY(shapeWithoutKey(all.data(), 4, 3, 4, 0xE2E2E2).empty());
        std::vector<quint32> none(12, 0xFF000000);
        const std::vector<QRect> one{QRect(0, 0, 4, 3)};
        // With no key pixel the three full rows merge into one 4 x 3 rectangle.
        QCOMPARE(shapeWithoutKey(none.data(), 4, 3, 4, 0xE2E2E2), one);
        // Rows longer than the picture: only the picture's width counts.
        std::vector<quint32> padded(3 * 6, 0xFF000000);
        // A stride of 6 skips two extra pixels a row; they are not key, yet the rectangle stays 4
        // wide.
        QCOMPARE(shapeWithoutKey(padded.data(), 4, 3, 6, 0xE2E2E2), one);
    }
};

// Runs without any application object.
QTEST_APPLESS_MAIN(TestTheme)
#include "tst_theme.moc"
