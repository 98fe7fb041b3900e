// Picture files read without a window: each kind from a fixture written here, the messages
// for bad files, and the drawing into the area.
#include "PictureFixtures.h"

#include "ui/accessories/pictures/PictureLoader.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdint>

using qarn::Picture;
using qarn::PictureKind;
using qarn::test::enhancedMetafile;
using qarn::test::metafile;
using qarn::test::metafileWithText;

namespace {

// Writes the image in the given format through a QBuffer into a byte array, so a fixture exists
// only in memory until write() stores it.
QByteArray encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A solid image of one colour, so after drawing, every pixel that hasInk finds non-white comes
// from the picture.
QImage filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// Bytes of one valid file per kind. The raster sizes match eachKindLoads_data, and both metafiles
// are built from 100 and 50, the 2:1 shape checked there. Unknown yields an empty array.
QByteArray fixture(PictureKind kind) {
    switch (kind) {
    case PictureKind::Bitmap:
        return encoded(filled(200, 100, Qt::red), "BMP");
    case PictureKind::Icon:
        return encoded(filled(16, 16, Qt::blue), "ICO");
    case PictureKind::Jpeg:
        return encoded(filled(40, 30, Qt::green), "JPEG");
    case PictureKind::EnhancedMetafile:
        return enhancedMetafile(100, 50);
    case PictureKind::Metafile:
        return metafile(100, 50);
    case PictureKind::Unknown:
        break;
    }
    return {};
}

// Each step advances a 32-bit linear congruential generator, which wraps on overflow as unsigned
// arithmetic does, and keeps its top byte. The same size and seed always give the same bytes, so a
// failing row can be replayed.
QByteArray noise(int size, quint32 seed) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i) {
        seed = seed * 1664525u + 1013904223u;
        bytes += char(seed >> 24);
    }
    return bytes;
}

// Returns the PictureError message, or an empty string when loading succeeds; any other exception
// is not caught here and fails the test.
QString loadError(const QString& path) {
    try {
        qarn::loadPicture(path);
    } catch (const qarn::PictureError& e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// True as soon as one pixel differs from opaque white, and false for an empty image. The canvases
// here are RGB32 filled white, so their pixels equal qRgb white until something is drawn.
bool hasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

} // namespace

// Every slot writes its fixtures into one temporary directory that lives as long as the test
// object.
class TestPictureLoader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Stores the bytes under name, replacing any earlier file of that name, and returns the full
    // path. A failed open or a short write aborts the whole run through qFatal, so no test reads a
    // wrong fixture.
    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write a fixture");
        return path;
    }

private slots:
    void eachKindLoads_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<PictureKind>("kind");
        QTest::addColumn<QSize>("size");
        QTest::newRow("bitmap") << "a.bmp" << PictureKind::Bitmap << QSize(200, 100);
        // An upper-case extension must give the same kind as a lower-case one.
        QTest::newRow("bitmap in capitals") << "B.BMP" << PictureKind::Bitmap << QSize(200, 100);
        QTest::newRow("icon") << "a.ico" << PictureKind::Icon << QSize(16, 16);
        QTest::newRow("jpeg") << "a.jpg" << PictureKind::Jpeg << QSize(40, 30);
        QTest::newRow("jpeg, long extension") << "b.jpeg" << PictureKind::Jpeg << QSize(40, 30);
        // An invalid QSize marks the metafile rows, whose size is checked by its ratio instead of
        // exactly.
        QTest::newRow("enhanced metafile") << "a.emf" << PictureKind::EnhancedMetafile << QSize();
        QTest::newRow("metafile") << "a.wmf" << PictureKind::Metafile << QSize();
    }
    void eachKindLoads() {
        QFETCH(QString, name);
        QFETCH(PictureKind, kind);
        QFETCH(QSize, size);
        // The extension of name picks the kind, and the bytes are that kind's fixture, so the kind
        // read back must match.
        const Picture picture = qarn::loadPicture(write(name, fixture(kind)));
        QCOMPARE(picture.kind, kind);
        if (size.isValid()) {
            QCOMPARE(picture.size, size);
        } else {
            // A 2:1 drawing, whatever units the converter chose.
            QVERIFY(!picture.size.isEmpty());
            // Example: 100 by 50 gives 2.0. The 0.1 tolerance allows for rounding when the
            // converter uses other units.
            QVERIFY(qAbs(double(picture.size.width()) / picture.size.height() - 2.0) < 0.1);
        }
        // A 120-pixel square is smaller than the 200 by 100 bitmap, so that bitmap must be reduced
        // to fit; any ink shows that drawPicture produced output.
        QImage canvas(120, 120, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        qarn::drawPicture(painter, picture, canvas.rect());
        // Painting is ended before the pixels are read, so all drawing has reached the image.
        painter.end();
        QVERIFY(hasInk(canvas));
    }

    // Every bad file gets its kind's message; nothing crashes or allocates without bound.
    void badFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const struct {
            const char* ext;
            PictureKind kind;
        } kinds[] = {{"bmp", PictureKind::Bitmap},
                     {"ico", PictureKind::Icon},
                     {"jpg", PictureKind::Jpeg},
                     {"emf", PictureKind::EnhancedMetafile},
                     {"wmf", PictureKind::Metafile}};
        // Shared by all kinds and advanced on each noise row, so no two noise rows carry the same
        // bytes.
        quint32 seed = 1;
        for (const auto& k : kinds) {
            // Every malformed file of a kind must give exactly that kind's message, however it is
            // malformed.
            const QString message = qarn::pictureNotValidMessage(k.kind);
            const QByteArray whole = fixture(k.kind);
            const QString ext = QString::fromLatin1(k.ext);
            // Six rows per kind: an empty file, 3, 64 and 5000 bytes of noise, the first half of a
            // valid file, and its first 20 bytes.
            QTest::addRow("empty %s", k.ext) << "empty." + ext << QByteArray() << message;
            for (int n : {3, 64, 5000})
                QTest::addRow("%d random bytes %s", n, k.ext)
                    << QStringLiteral("noise%1.").arg(n) + ext << noise(n, seed++) << message;
            // Example: a fixture of 101 bytes keeps 50, because the division is by integers.
            QTest::addRow("truncated %s", k.ext)
                << "cut." + ext << whole.left(whole.size() / 2) << message;
            QTest::addRow("header only %s", k.ext) << "head." + ext << whole.left(20) << message;
        }
    }
    void badFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        // The messages must match exactly; an empty result means the bad file loaded.
        QCOMPARE(loadError(write(name, bytes)), message);
    }

    void filesThatCannotBeOpened() {
        const QString missing = m_dir.filePath("missing.bmp");
        // A missing file with a valid extension gets past the extension check, and its message
        // carries the full path.
        QCOMPARE(loadError(missing), "Cannot open file " + missing);
        const QString folder = m_dir.filePath("folder.wmf");
        QVERIFY(QDir().mkpath(folder));
        // A directory named like a metafile gets the same message as a missing file.
        QCOMPARE(loadError(folder), "Cannot open file " + folder);
    }

    void unknownExtensionsAreRefusedFirst() {
        // The .png file does not exist, yet the extension message appears, so the extension is
        // checked before any open.
        QCOMPARE(loadError(m_dir.filePath("missing.png")),
                 QStringLiteral("Unknown picture file extension (.png)"));
        // Valid bitmap bytes with no extension are still refused, and the message shows a bare
        // dot.
        QCOMPARE(loadError(write("noext", fixture(PictureKind::Bitmap))),
                 QStringLiteral("Unknown picture file extension (.)"));
    }

    // A bitmap header that declares 20000 x 20000 pixels: refused, not allocated.
    void hugeBitmapHeader() {
        QByteArray bmp = fixture(PictureKind::Bitmap);
        QDataStream(&bmp, QIODevice::ReadWrite).setByteOrder(QDataStream::LittleEndian);
        // Writes v as four little-endian bytes starting at offset at. Example: 20000 is 0x4E20,
        // which gives 0x20, 0x4E, 0, 0.
        auto put32 = [&](int at, qint32 v) {
            for (int i = 0; i < 4; ++i)
                bmp[at + i] = char((quint32(v) >> (8 * i)) & 0xFF);
        };
        // Byte offsets 18 and 22 hold the width and height of the BMP info header.
        put32(18, 20000);
        put32(22, 20000);
        // The oversized header is refused with the ordinary bitmap message; there is no separate
        // too-large message for bitmaps.
        QCOMPARE(loadError(write("huge.bmp", bmp)), QStringLiteral("Bitmap image is not valid"));
    }

    // Metafiles that declare an enormous size load or are refused; drawing them into a small
    // area costs only that area.
    void metafilesWithHugeDeclaredSizes() {
        // One enhanced and one placeable metafile with extreme declared sizes. Each may load or be
        // refused, but it must not hang or exhaust memory.
        for (const QString& path : {write("huge.emf", enhancedMetafile(2000000000, 1000000000)),
                                    write("huge.wmf", metafile(32767, 16000))}) {
            try {
                const Picture picture = qarn::loadPicture(path);
                QImage canvas(64, 64, QImage::Format_RGB32);
                canvas.fill(Qt::white);
                QPainter painter(&canvas);
                // When loading succeeds, drawing into the 64-pixel canvas must finish; a
                // PictureError raised while drawing is caught too and must carry the metafile
                // message.
                qarn::drawPicture(painter, picture, canvas.rect());
            } catch (const qarn::PictureError& e) {
                QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Metafile is not valid"));
            }
        }
    }

    // A metafile is turned into pixels once, at a bounded size, and drawn from them; past the
    // bound on its records it is refused before any conversion.
    void metafileBounds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("loads");
        // The third argument is the number of line records, as the row names say. 5000 loads, and
        // 100000 is past the loader's bound.
        QTest::newRow("enhanced, 5,000 lines")
            << "lines.emf" << enhancedMetafile(1000, 800, 5000) << true;
        QTest::newRow("placeable, 5,000 lines") << "lines.wmf" << metafile(1000, 800, 5000) << true;
        QTest::newRow("enhanced, past the records' bound")
            << "many.emf" << enhancedMetafile(1000, 800, 100000) << false;
        QTest::newRow("placeable, past the records' bound")
            << "many.wmf" << metafile(1000, 800, 100000) << false;
    }
    void metafileBounds() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, loads);
        const QString path = write(name, bytes);
        // Rows past the bound must fail with the metafile message, and they are not drawn.
        if (!loads) {
            QCOMPARE(loadError(path), QStringLiteral("Metafile is not valid"));
            return;
        }
        const Picture picture = qarn::loadPicture(path);
        QVERIFY(!picture.image.isNull());
        // The stored pixels are capped at 4096 on their longer side, whatever size the file
        // declares.
        QVERIFY(qMax(picture.image.width(), picture.image.height()) <= 4096);
        // Example: 1000 by 800 gives 1.25. The 0.05 tolerance allows for rounding during
        // conversion.
        QVERIFY(qAbs(double(picture.size.width()) / picture.size.height() - 1.25) < 0.05);
        QImage canvas(200, 200, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        qarn::drawPicture(painter, picture, canvas.rect());
        painter.end();
        QVERIFY(hasInk(canvas));
    }

    // Text in 8-bit bytes shows: the Symbol font's as its Greek and signs, others as
    // Windows-1252, "<" and "&" as themselves.
    void metafileText_data() {
        QTest::addColumn<QByteArray>("face");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("Symbol") << QByteArray("Symbol") << QByteArray("a+b\xb3\xe5p <&")
                                << QStringLiteral("α+β≥∑π <&");
        QTest::newRow("Symbol, a control byte left out")
            << QByteArray("Symbol") << QByteArray("\xb0\x01W") << QStringLiteral("°Ω");
        QTest::newRow("Windows-1252")
            << QByteArray("Arial") << QByteArray("caf\xe9 \x80") << QStringLiteral("café €");
        QTest::newRow("face name in 8-bit bytes")
            << QByteArray("\xc0rial") << QByteArray("ok") << QStringLiteral("ok");
    }
    void metafileText() {
        QFETCH(QByteArray, face);
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        // The second argument is 2 for faces beginning with "S", which here is only the Symbol
        // rows, and 0 for the others.
        const QByteArray bytes = metafileWithText(face, face.startsWith("S") ? 2 : 0, text);
        const QByteArray svg = qarn::svgFromMetafile(bytes);
        QVERIFY(!svg.isEmpty());
        // The expected text is HTML-escaped, so "<&" must appear as entities just before the
        // closing tag. On failure the SVG itself is printed.
        QVERIFY2(svg.contains(">" + shown.toHtmlEscaped().toUtf8() + "</text>"), svg.constData());
        // The same bytes saved as a .wmf file must also load as a metafile and draw.
        const Picture picture = qarn::loadPicture(write("text.wmf", bytes));
        QCOMPARE(picture.kind, PictureKind::Metafile);
        QImage canvas(200, 100, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        qarn::drawPicture(painter, picture, canvas.rect());
        painter.end();
        QVERIFY(hasInk(canvas));
    }

    // A photo whose pixels would not fit the viewer's memory is decoded smaller; one that would
    // not fit even at an eighth is refused as too large, not as damaged.
    void largePhotos() {
        // 8000 x 6000 in colour, made from a two-colour image so the fixture itself stays small.
        QImage two(8000, 6000, QImage::Format_Mono);
        two.setColorTable({qRgb(200, 30, 30), qRgb(30, 30, 200)});
        // fill(0) gives every pixel the first colour of the table, so the encoded photo is uniform
        // and stays small.
        two.fill(0);
        const QByteArray photo = encoded(two, "JPEG");
        const Picture picture = qarn::loadPicture(write("photo.jpg", photo));
        QCOMPARE(picture.size, QSize(8000, 6000));
        // The declared size stays 8000 by 6000, while the decoded pixels are halved in each
        // direction to 4000 by 3000.
        QCOMPARE(picture.image.size(), QSize(4000, 3000));
        // The reduced pixels still hold the photo's colour, not blank white.
        QVERIFY(picture.image.pixel(100, 100) != qRgb(255, 255, 255));

        // The same file claiming 65000 x 65000 pixels.
        QByteArray huge = photo;
        // The JPEG start-of-frame marker. Its height and width are 16-bit fields at 5 and 7 bytes
        // past the marker.
        const qsizetype frame = huge.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        for (int at : {5, 7}) {
            // Each field is written high byte first. Example: 65000 is 0xFDE8, which gives 0xFD
            // and then 0xE8.
            huge[frame + at] = char(65000 >> 8);
            huge[frame + at + 1] = char(65000 & 0xFF);
        }
        // The file is refused as too large, not with the damaged-file message.
        QCOMPARE(loadError(write("huge.jpg", huge)), QStringLiteral("JPEG image is too large"));
    }

    // Each row gives a point that must be painted and one that must stay white, which checks both
    // the scale and the top-left placement.
    void drawing_data() {
        QTest::addColumn<PictureKind>("kind");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<QPoint>("inside");
        QTest::addColumn<QPoint>("outside");
        // 200 x 100 in 100 x 100: 100 x 50 from the top left.
        QTest::newRow("bitmap reduced")
            << PictureKind::Bitmap << QSize(100, 100) << QPoint(99, 49) << QPoint(50, 51);
        // Enlarged to 300 x 150 in 300 x 300.
        QTest::newRow("bitmap enlarged")
            << PictureKind::Bitmap << QSize(300, 300) << QPoint(299, 149) << QPoint(10, 151);
        // An icon keeps its 16 x 16, whatever the area.
        QTest::newRow("icon at its size")
            << PictureKind::Icon << QSize(300, 300) << QPoint(15, 15) << QPoint(17, 5);
    }
    void drawing() {
        QFETCH(PictureKind, kind);
        QFETCH(QSize, area);
        QFETCH(QPoint, inside);
        QFETCH(QPoint, outside);
        // pictureFromBytes builds the picture from the bytes directly, with no file and no
        // extension check.
        const Picture picture = qarn::pictureFromBytes(kind, fixture(kind));
        QImage canvas(area, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        qarn::drawPicture(painter, picture, canvas.rect());
        painter.end();
        QVERIFY(canvas.pixel(inside) != qRgb(255, 255, 255));
        QCOMPARE(canvas.pixel(outside), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestPictureLoader)
#include "tst_picture_loader.moc"
