// file: addresses into the paths the player uses, byte for byte.
#include "core/paths/FileUrl.h"
#include "core/paths/PathBytes.h"

#include <QtTest>

class TestFileUrl : public QObject {
    Q_OBJECT
private slots:
    // Escapes decode to raw bytes: a UTF-8 name gives the same bytes whether escaped or typed as
    // text, and bytes that are not UTF-8 survive unchanged. Only an empty host or localhost counts
    // as local; a query is not part of the name, and a relative file: address, a %00 escape or an
    // empty text gives no path.
    void localPathOfUrl_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("local");
        QTest::addColumn<QByteArray>("pathBytes"); // the file system's bytes
        QTest::newRow("plain") << "file:///m/a.mp3" << true << QByteArray("/m/a.mp3");
        QTest::newRow("escaped blank and hash")
            << "file:///m/a%20b%231.mp3" << true << QByteArray("/m/a b#1.mp3");
        QTest::newRow("UTF-8 escaped")
            << "file:///m/%D0%BF%D0%B5%D1%81%D0%BD%D1%8F.wav" << true
            << QByteArray("/m/\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.wav");
        QTest::newRow("UTF-8 as text")
            << QString::fromUtf8("file:///m/песня.wav") << true
            << QByteArray("/m/\xD0\xBF\xD0\xB5\xD1\x81\xD0\xBD\xD1\x8F.wav");
        // Windows-1251 "песня": not UTF-8, kept as those bytes.
        QTest::newRow("not UTF-8")
            << "file:///m/%EF%E5%F1%ED%FF.wav" << true << QByteArray("/m/\xEF\xE5\xF1\xED\xFF.wav");
        QTest::newRow("localhost") << "file://localhost/m/a.mp3" << true << QByteArray("/m/a.mp3");
        QTest::newRow("query is not the name")
            << "file:///m/a.mp3?x=1" << true << QByteArray("/m/a.mp3");
        QTest::newRow("another host") << "file://server/m/a.mp3" << false << QByteArray();
        QTest::newRow("web address") << "http://example.org/a.mp3" << false << QByteArray();
        QTest::newRow("no scheme") << "/m/a.mp3" << false << QByteArray();
        QTest::newRow("relative") << "file:a.mp3" << false << QByteArray();
        QTest::newRow("zero byte") << "file:///m/a%00b.mp3" << false << QByteArray();
        QTest::newRow("empty") << "" << false << QByteArray();
    }
    // Each row runs three checks: the text, the same address as a QUrl, and the round trip through
    // fileUrlOfPath.
    void localPathOfUrl() {
        QFETCH(QString, url);
        QFETCH(bool, local);
        QFETCH(QByteArray, pathBytes);
        // An empty optional means the address names no local file.
        const std::optional<QString> path = qarn::localPathOfUrl(url);
        QCOMPARE(path.has_value(), local);
        // The comparison is on bytes, so a name that is not UTF-8 is checked exactly.
        if (local)
            QCOMPARE(qarn::pathToBytes(*path), pathBytes);
        // A dropped address is already a QUrl: the same answer.
        const std::optional<QString> fromUrl = qarn::localPathOfUrl(QUrl(url));
        QCOMPARE(fromUrl, path);
        // And back: the address of the path names the same bytes.
        if (local)
            QCOMPARE(qarn::localPathOfUrl(qarn::fileUrlOfPath(*path)), path);
    }
};

// Runs with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestFileUrl)
#include "tst_file_url.moc"
