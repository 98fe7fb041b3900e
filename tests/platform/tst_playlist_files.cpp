// Tests of the ".qpl" format and the ".wpl" import.
#include "TestEnv.h"
#include "core/playlist/PlaylistFile.h"
#include "platform/PlayerFiles.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace qarn;
using qarn::test::readBytes;
using qarn::test::writeBytes;

// Tests writeQpl and readQpl against exact bytes and line splitting, and tests readWpl against XML
// and non-XML input. All tests write into the one folder dir_ and reuse file names, overwriting
// them.
class PlaylistFilesTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

private slots:
    void initTestCase() {
        test::ensurePrivateRuntimeDir();
        QVERIFY(dir_.isValid());
    }

    // Each row gives the list written and the exact bytes expected. Every entry ends with CR LF,
    // the last one included, so an empty list gives zero bytes. Blanks and empty entries are
    // written unchanged.
    void qplBytes_data() {
        QTest::addColumn<QStringList>("paths");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two entries")
            << QStringList{"/m/a.mp3", "/n/b.wav"} << QByteArray("/m/a.mp3\r\n/n/b.wav\r\n");
        QTest::newRow("empty playlist") << QStringList{} << QByteArray();
        QTest::newRow("empty entry and blanks kept")
            << QStringList{" /a ", "", "/b"} << QByteArray(" /a \r\n\r\n/b\r\n");
        QTest::newRow("UTF-8") << QStringList{QString::fromUtf8("/музыка/é.mp3")}
                               << QByteArray("/\xd0\xbc\xd1\x83\xd0\xb7\xd1\x8b\xd0\xba\xd0\xb0/"
                                             "\xc3\xa9.mp3\r\n");
    }
    void qplBytes() {
        QFETCH(QStringList, paths);
        QFETCH(QByteArray, bytes);
        const QString file = dir_.filePath("bytes.qpl");
        writeQpl(file, paths);
        QCOMPARE(readBytes(file), bytes);
        // Reading the written bytes back must give the same list, so writing and reading undo each
        // other on these rows.
        QCOMPARE(readQpl(file), paths);
    }

    // CR LF, a lone LF and a lone CR each end a line, and the final break is optional. "a\n\rb" is
    // LF then CR, two breaks, so an empty line appears between a and b. A single break gives one
    // empty entry.
    void qplLines_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
        QTest::newRow("LF, no final break") << QByteArray("a\nb") << QStringList{"a", "b"};
        QTest::newRow("lone CR") << QByteArray("a\rb\r") << QStringList{"a", "b"};
        QTest::newRow("mixed breaks")
            << QByteArray("a\r\nb\nc\rd") << QStringList{"a", "b", "c", "d"};
        QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
        QTest::newRow("empty middle lines")
            << QByteArray("a\r\n\r\n\nb\r\n") << QStringList{"a", "", "", "b"};
        QTest::newRow("only a break") << QByteArray("\r\n") << QStringList{""};
        QTest::newRow("blanks kept") << QByteArray(" a b \r\n\t\r\n") << QStringList{" a b ", "\t"};
        // A zero byte damages only its own line.
        QTest::newRow("zero byte in a line")
            << QByteArray("a\r\nb\0c\r\nd\r\n", 11) << QStringList{"a", "d"};
        // A line holding a zero byte is dropped whole. The lines after it still count, except that
        // trailing zero bytes give no entry.
        QTest::newRow("zero byte first") << QByteArray("\0a\r\nb\r\n", 7) << QStringList{"b"};
        QTest::newRow("zero byte in the last line, no break")
            << QByteArray("a\nb\0", 5) << QStringList{"a"};
        QTest::newRow("zero-filled tail")
            << QByteArray("a\r\nb\r\n\0\0\0\0", 10) << QStringList{"a", "b"};
    }
    void qplLines() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        const QString file = dir_.filePath("lines.qpl");
        writeBytes(file, bytes);
        QCOMPARE(readQpl(file), lines);
    }

    void badQplInput() {
        const QString file = dir_.filePath("bad.qpl");

        // A fixed seed of 42 gives the same input on every run. Byte values 1 to 255 leave out
        // zero, which would drop lines.
        QByteArray garbage(64 * 1024, Qt::Uninitialized);
        QRandomGenerator rng(42);
        for (char& c : garbage)
            c = char(1 + rng.bounded(255)); // no zero byte, so all of it is read
        writeBytes(file, garbage);
        const QStringList fromGarbage = readQpl(file);
        QVERIFY(!fromGarbage.isEmpty());
        // No CR may survive inside an entry, so every CR in the random bytes is taken as a break.
        QVERIFY(!fromGarbage.join(QString()).contains(u'\r'));

        // Bytes that are not valid UTF-8 still give one entry instead of losing the line.
        writeBytes(file, QByteArray("/bad/\xff\xfe.mp3\r\n"));
        QCOMPARE(readQpl(file).size(), 1);

        // 10 MiB with no break is read as one line of the same length, not cut short.
        const QByteArray longLine(10 * 1024 * 1024, 'x');
        writeBytes(file, longLine);
        const QStringList one = readQpl(file);
        QCOMPARE(one.size(), 1);
        QCOMPARE(one.first().size(), longLine.size());

        QStringList many;
        for (int i = 0; i < 100000; ++i)
            many << QStringLiteral("/music/%1.mp3").arg(i);
        writeQpl(file, many);
        QCOMPARE(readQpl(file), many);
    }

    void unopenableQplThrows() {
        // A missing file, a folder and a missing .wpl each raise FileError.
        QVERIFY_THROWS_EXCEPTION(FileError, readQpl(dir_.filePath("missing.qpl")));
        QVERIFY_THROWS_EXCEPTION(FileError, readQpl(dir_.path()));
        QVERIFY_THROWS_EXCEPTION(FileError, readWpl(dir_.filePath("missing.wpl")));
    }

    void wplImport_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("expected"); // "@" stands for the .wpl's folder
        const QByteArray head =
            "<?wpl version=\"1.0\"?>\r\n<smil>\r\n  <head><title>t</title></head>\r\n"
            "  <body>\r\n    <seq>\r\n";
        const QByteArray tail = "    </seq>\r\n  </body>\r\n</smil>\r\n";
        QTest::newRow("document order, absolute")
            << head +
                   "      <media src=\"/m/a.mp3\"/>\r\n      <media src=\"/m/b.mp3\"/>\r\n"
                   "      <media src=\"/m/c.mp3\"/>\r\n" +
                   tail
            << QStringList{"/m/a.mp3", "/m/b.mp3", "/m/c.mp3"};
        QTest::newRow("entities decoded")
            << head + "<media src=\"/m/Tom &amp; Jerry&apos;s &#233;&#x41;.mp3\" tid=\"{1}\"/>" +
                   tail
            << QStringList{QString::fromUtf8("/m/Tom & Jerry's éA.mp3")};
        // The expected "@/../b.mp3" is cleaned in wplImport, so it names the folder that holds the
        // playlist's folder.
        QTest::newRow("relative resolved against the playlist's folder")
            << head + "<media src=\"sub/a.mp3\"/><media src=\"../b.mp3\"/>" + tail
            << QStringList{"@/sub/a.mp3", "@/../b.mp3"};
        QTest::newRow("everything on one line")
            << QByteArray("<smil><body><seq><media src=\"/a.mp3\"/></seq></body></smil>")
            << QStringList{"/a.mp3"};
        QTest::newRow("media without src skipped")
            << head + "<media/><media src=\"\"/><media src=\"/a.mp3\"/>" + tail
            << QStringList{"/a.mp3"};
        QTest::newRow("URL kept") << head + "<media src=\"http://h/s.mp3\"/>" + tail
                                  << QStringList{"http://h/s.mp3"};
        // When the XML parse fails, a line scan takes each src="..." with a closing quote, decodes
        // &amp; and resolves relative paths. The last src has no closing quote and is dropped.
        QTest::newRow("not XML: line scan")
            << QByteArray(
                   "garbage <<<\n  <media src=\"/m/a.mp3\" x=1>\n<media src=\"b &amp; c.mp3\"/>"
                   "<media src=\"/m/d.mp3\"\n<media src=\"/no/closing/quote\n")
            << QStringList{"/m/a.mp3", "@/b & c.mp3", "/m/d.mp3"};
        // The cut-off third entry is dropped, while the two complete entries before it are kept.
        QTest::newRow("truncated keeps the complete entries")
            << head + "      <media src=\"/m/a.mp3\"/>\r\n      <media src=\"/m/b.mp3\"/>\r\n"
                      "      <media src=\"/m/c"
            << QStringList{"/m/a.mp3", "/m/b.mp3"};
        // &nbsp; is not declared, so the XML parse fails. The line scan then keeps the entity as
        // raw text.
        QTest::newRow("undeclared entity falls back to the scan")
            << head + "<media src=\"/m/a&nbsp;b.mp3\"/>" + tail << QStringList{"/m/a&nbsp;b.mp3"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
        // The 20 bytes include a zero byte at index 2, and the result is empty even though a media
        // tag follows.
        QTest::newRow("binary") << QByteArray("\x01\xff\0<media src=\"/a\"/>", 20) << QStringList{};
    }
    void wplImport() {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, expected);
        // Each row gets a fresh folder under dir_, so relative entries resolve against a unique
        // path.
        QTemporaryDir folder(dir_.filePath("wplXXXXXX"));
        const QString file = folder.filePath("list.wpl");
        writeBytes(file, bytes);
        for (QString& path : expected) {
            // "@" becomes that folder and cleanPath removes "..". For example, "@/../b.mp3" ends
            // as dir_'s path plus "/b.mp3".
            if (path.startsWith(u'@'))
                path = QDir::cleanPath(folder.path() + path.mid(1));
        }
        QCOMPARE(readWpl(file), expected);
    }
};

QTEST_GUILESS_MAIN(PlaylistFilesTest)
#include "tst_playlist_files.moc"
