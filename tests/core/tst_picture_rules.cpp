// The picture viewer's rules: kinds by extension, messages, and the scaling arithmetic.
#include "core/pictures/PictureRules.h"

#include <QTest>

using qarn::PictureKind;

class TestPictureRules : public QObject {
    Q_OBJECT

private slots:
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
};

QTEST_GUILESS_MAIN(TestPictureRules)
#include "tst_picture_rules.moc"
