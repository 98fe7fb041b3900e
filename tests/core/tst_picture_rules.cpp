// The picture viewer's rules: kinds by extension, messages, and the scaling arithmetic.
#include "core/pictures/MetafileSvg.h"
#include "core/pictures/PictureRules.h"

#include <QTest>

using qarn::PictureKind;

// Checks file kinds by extension, the error messages, the fitted drawing size, header checks
// against the file's length, and the cleanup of converted metafile SVG.
class TestPictureRules : public QObject {
    Q_OBJECT

private slots:
    // The kind comes from the text after the last dot, compared without regard to case, while the
    // extension is returned in its original case. A dot in a directory name does not count, a
    // trailing dot gives an empty extension, and png is not a known kind.
    void kindByExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PictureKind>("kind");
        QTest::addColumn<QString>("extension");
        QTest::newRow("bmp") << "/p/a.bmp" << PictureKind::Bitmap << "bmp";
        QTest::newRow("capitals") << "/p/A.BMP" << PictureKind::Bitmap << "BMP";
        QTest::newRow("ico") << "/p/a.Ico" << PictureKind::Icon << "Ico";
        QTest::newRow("jpg") << "/p/a.jpg" << PictureKind::Jpeg << "jpg";
        QTest::newRow("jpeg") << "/p/a.JPEG" << PictureKind::Jpeg << "JPEG";
        QTest::newRow("emf") << "/p/a.emf" << PictureKind::EnhancedMetafile << "emf";
        QTest::newRow("wmf") << "/p/a.WMF" << PictureKind::Metafile << "WMF";
        QTest::newRow("png") << "/p/a.png" << PictureKind::Unknown << "png";
        QTest::newRow("last dot counts") << "/p/a.bmp.txt" << PictureKind::Unknown << "txt";
        QTest::newRow("none") << "/p.d/a" << PictureKind::Unknown << "";
        QTest::newRow("trailing dot") << "/p/a." << PictureKind::Unknown << "";
    }
    void kindByExtension() {
        QFETCH(QString, name);
        QFETCH(PictureKind, kind);
        QFETCH(QString, extension);
        QCOMPARE(qarn::pictureKindOf(name), kind);
        QCOMPARE(qarn::pictureExtensionOf(name), extension);
    }

    // Both metafile kinds share one message, and the unknown-extension text holds a placeholder
    // that QString::arg fills.
    void messages() {
        QCOMPARE(qarn::pictureNotValidMessage(PictureKind::Bitmap),
                 QStringLiteral("Bitmap image is not valid"));
        QCOMPARE(qarn::pictureNotValidMessage(PictureKind::Icon),
                 QStringLiteral("Icon image is not valid"));
        QCOMPARE(qarn::pictureNotValidMessage(PictureKind::EnhancedMetafile),
                 QStringLiteral("Metafile is not valid"));
        QCOMPARE(qarn::pictureNotValidMessage(PictureKind::Metafile),
                 QStringLiteral("Metafile is not valid"));
        QCOMPARE(QString::fromLatin1(qarn::picmsg::kUnknownExtension).arg("png"),
                 QStringLiteral("Unknown picture file extension (.png)"));
    }

    // The picture keeps its aspect ratio and is fitted to the area, enlarged when smaller: 10x10
    // in 300x200 becomes 200x200. Fractions are cut, so 3x2 into 100x100 is 100 by 66.67 and is
    // drawn 100x66; an empty area or picture gives 0x0.
    void scaling_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QSize>("drawn");
        QTest::newRow("wide into square") << QSize(200, 100) << QSize(100, 100) << QSize(100, 50);
        QTest::newRow("tall into wide") << QSize(100, 200) << QSize(300, 100) << QSize(50, 100);
        QTest::newRow("wide into wider") << QSize(200, 100) << QSize(400, 100) << QSize(200, 100);
        QTest::newRow("tall into tall") << QSize(100, 200) << QSize(100, 400) << QSize(100, 200);
        QTest::newRow("enlarged") << QSize(10, 10) << QSize(300, 200) << QSize(200, 200);
        QTest::newRow("truncated") << QSize(3, 2) << QSize(100, 100) << QSize(100, 66);
        QTest::newRow("truncated width") << QSize(2, 3) << QSize(100, 100) << QSize(66, 100);
        QTest::newRow("empty area") << QSize(10, 10) << QSize(0, 50) << QSize(0, 0);
        QTest::newRow("empty picture") << QSize(0, 10) << QSize(50, 50) << QSize(0, 0);
    }
    void scaling() {
        QFETCH(QSize, picture);
        QFETCH(QSize, area);
        QFETCH(QSize, drawn);
        QCOMPARE(qarn::scaledPictureSize(picture, area), drawn);
    }

    // Headers that promise more than the file holds, up to sizes whose product passes 64 bits.
    void headersAgainstTheFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("bitmap");
        QTest::addColumn<bool>("metafile");
        // Returns a copy of b with v written at offset at as 4 little-endian bytes.
        auto le = [](QByteArray b, qsizetype at, quint32 v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = char(v >> (8 * i));
            return b;
        };
        // A 2 x 2 24-bit bitmap: 54 bytes of headers, two rows of 8 bytes.
        QByteArray bmp = le(le(le(QByteArray("BM") + QByteArray(68, '\0'), 10, 54), 14, 40), 18, 2);
        bmp = le(bmp, 22, 2);
        bmp[28] = 24;
        QTest::newRow("bitmap complete") << bmp << true << false;
        QTest::newRow("bitmap short") << bmp.left(60) << false << false;
        QTest::newRow("bitmap offset past the end") << le(bmp, 10, 0xFFFFFFF0) << false << false;
        // Width 0x7FFFFFFF, height 0x80000000 and 65535 bits per pixel multiply past 64 bits; the
        // check must refuse this rather than let the product wrap to a small value.
        QByteArray huge = le(le(bmp, 18, 0x7FFFFFFF), 22, 0x80000000);
        huge[28] = char(0xFF);
        huge[29] = char(0xFF);
        QTest::newRow("bitmap beyond 64 bits") << huge << false << false;

        // A metafile header with its largest record in 16-bit words at byte 12.
        const QByteArray wmf =
            le(QByteArray::fromHex("010009000003") + QByteArray(18, '\0'), 12, 4);
        // As the columns show, the metafile rows pass the bitmap check and the bitmap rows fail
        // the metafile check.
        QTest::newRow("metafile record fits") << wmf << true << true;
        QTest::newRow("metafile record too long") << le(wmf, 12, 0x69000000) << true << false;
        const QByteArray placeable = QByteArray::fromHex("d7cdc69a") + QByteArray(18, '\0');
        QTest::newRow("placeable record fits") << placeable + wmf << true << true;
        // A 22-byte prefix comes before the same 24-byte metafile; a largest record of 13 words,
        // 26 bytes, is refused there, while 4 words fit.
        QTest::newRow("placeable record too long") << placeable + le(wmf, 12, 13) << true << false;
        QTest::newRow("metafile header cut") << wmf.left(17) << true << false;
    }
    void headersAgainstTheFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, bitmap);
        QFETCH(bool, metafile);
        QCOMPARE(qarn::bitmapDataComplete(bytes), bitmap);
        QCOMPARE(qarn::metafileRecordsFit(bytes), metafile);
    }

    // The metafile converter's SVG made readable: text by its font, the rest kept.
    void readableMetafileSvg_data() {
        // Text in the Symbol face is replaced by other characters, and 8-bit text in other faces,
        // a face name included, is rewritten as UTF-8. In text, <, & and > become entities, and
        // control bytes below 0x20 other than tab are dropped. Each text element follows its own
        // font, and one with no closing tag is left as it is.
        QTest::addColumn<QByteArray>("svg");
        QTest::addColumn<QByteArray>("readable");
        const QByteArray symbol = "<text style=\"font-family:Symbol; fill:black\"\n\t>";
        const QByteArray times = "<text style=\"font-family:Times; fill:black\"\n\t>";
        QTest::newRow("symbol") << symbol + "abg\xa5</text>"
                                << symbol + "\xce\xb1\xce\xb2\xce\xb3\xe2\x88\x9e</text>";
        QTest::newRow("escaped") << times + "a<b & c></text>"
                                 << times + "a&lt;b &amp; c&gt;</text>";
        QTest::newRow("8-bit text")
            << times + "\xe9\x93</text>" << times + "\xc3\xa9\xe2\x80\x9c</text>";
        QTest::newRow("control bytes left out")
            << times + "a\x01\x1f\tb</text>" << times + "a\tb</text>";
        QTest::newRow("two elements")
            << times + "<</text>\n" + symbol + "p</text>\n</svg>"
            << times + "&lt;</text>\n" + symbol + "\xcf\x80</text>\n</svg>";
        QTest::newRow("unclosed text kept") << times + "a<b" << times + "a<b";
        QTest::newRow("8-bit face name")
            << QByteArray("<text style=\"font-family:\xc0\">x</text>")
            << QByteArray("<text style=\"font-family:\xc3\x80\">x</text>");
    }
    void readableMetafileSvg() {
        QFETCH(QByteArray, svg);
        QFETCH(QByteArray, readable);
        QCOMPARE(qarn::readableMetafileSvg(svg), readable);
    }
};

QTEST_GUILESS_MAIN(TestPictureRules)
#include "tst_picture_rules.moc"
