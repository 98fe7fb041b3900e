// Notes files as text: lines, CR LF on writing, and every byte kept.
#include "core/notes/NoteText.h"

#include <QTest>

// Checks how notes files become editor text and back, that malformed input keeps its bytes, byte
// order marks, and the breaks shown inside long lines.
class TestNoteText : public QObject {
    Q_OBJECT

private slots:
    // CR LF, a lone LF and a lone CR all read as line breaks, and the break after the last line is
    // dropped; saving writes CR LF after every line. So a file without a final break gains one,
    // and a\r\n\r\n reads as a and an empty line and is saved back unchanged. An empty file stays
    // empty.
    void fileToMemoAndBack_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QByteArray>("saved");
        QTest::newRow("crlf lines")
            << QByteArray("a\r\nb\r\n") << "a\nb" << QByteArray("a\r\nb\r\n");
        QTest::newRow("no final break")
            << QByteArray("a\r\nb") << "a\nb" << QByteArray("a\r\nb\r\n");
        QTest::newRow("lf and lone cr")
            << QByteArray("a\nb\rc") << "a\nb\nc" << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("empty last line") << QByteArray("a\r\n\r\n") << "a\n"
                                         << QByteArray("a\r\n\r\n");
        QTest::newRow("empty file") << QByteArray() << "" << QByteArray();
        QTest::newRow("utf-8") << QByteArray("Привет\r\n") << QString::fromUtf8("Привет")
                               << QByteArray("Привет\r\n");
    }
    void fileToMemoAndBack() {
        QFETCH(QByteArray, file);
        QFETCH(QString, memo);
        QFETCH(QByteArray, saved);
        QCOMPARE(qarn::noteTextFromFile(file), memo);
        QCOMPARE(qarn::noteFileFromText(memo), saved);
    }

    // Whatever the bytes, decoding and encoding gives them back.
    void everyByteSurvives_data() {
        // Besides malformed UTF-8, this includes UTF-8 for characters of the block that holds
        // undecodable bytes; both must be written back as their original bytes.
        QTest::addColumn<QByteArray>("bytes");
        QByteArray all;
        for (int i = 0; i < 256; ++i)
            all += char(i);
        QTest::newRow("every byte value") << all;
        QTest::newRow("latin-1 text") << QByteArray("caf\xe9 na\xefve");
        QTest::newRow("truncated sequence") << QByteArray("ab\xd0");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
        QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80");
        QTest::newRow("nul") << QByteArray("a\0b", 3);
        QTest::newRow("separators") << QByteArray("\xe2\x80\xa8\xe2\x80\xa9");
        QTest::newRow("the escape block itself") << QByteArray("\xef\x9c\x80\xef\x9f\xbf");
        QTest::newRow("astral") << QByteArray("\xf0\x9f\x8e\xb5");
        QTest::newRow("nbsp") << QByteArray("a\xc2\xa0z");
        QByteArray noise;
        // A fixed seed and step give the same 4096 bytes on every run; each step keeps the top
        // byte of the 32-bit state.
        quint32 x = 12345;
        for (int i = 0; i < 4096; ++i) {
            x = x * 1103515245u + 12345u;
            noise += char(x >> 24);
        }
        QTest::newRow("random bytes") << noise;
    }
    void everyByteSurvives() {
        QFETCH(QByteArray, bytes);
        QCOMPARE(qarn::encodeNoteText(qarn::decodeNoteBytes(bytes)), bytes);
    }

    // A file with a byte order mark is read in that encoding and written in it again: the same
    // bytes when nothing changed.
    void byteOrderMarks_data() {
        // The damaged rows show the scheme: each byte that is no character is held as U+F700 plus
        // its value and is written back as that single byte.
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("memo");
        QTest::addColumn<QByteArray>("saved");
        const QString hello = QString::fromUtf8("Hi Привет\n\U0001F3B5 ok");
        // Writes the mark and then each UTF-16 code unit in the chosen byte order; a character
        // outside the BMP is two QChars, so it becomes a surrogate pair.
        auto utf16 = [](const QString& text, bool little) {
            QByteArray out(little ? "\xFF\xFE" : "\xFE\xFF");
            for (QChar c : text) {
                const char16_t u = c.unicode();
                out += little ? char(u & 0xFF) : char(u >> 8);
                out += little ? char(u >> 8) : char(u & 0xFF);
            }
            return out;
        };
        // This is the file form: each line break becomes CR LF, with one more after the last line,
        // which reading drops and saving restores.
        const QString crlf = QString(hello).replace(u'\n', QLatin1String("\r\n")) + "\r\n";
        QTest::newRow("utf-16le") << utf16(crlf, true) << hello << utf16(crlf, true);
        QTest::newRow("utf-16be") << utf16(crlf, false) << hello << utf16(crlf, false);
        QTest::newRow("utf-8 with a mark")
            << "\xEF\xBB\xBF" + crlf.toUtf8() << hello << "\xEF\xBB\xBF" + crlf.toUtf8();
        // The 24 bytes of a two-line file: mark, "ab", CR LF, "cde", CR LF.
        QTest::newRow("utf-16le, short lines")
            << utf16("ab\r\ncde\r\n", true) << "ab\ncde" << utf16("ab\r\ncde\r\n", true);
        // What is no character there is kept: a zero, a lone surrogate, an odd last byte.
        const QByteArray damaged("\xFF\xFE"
                                 "a\0\0\0\0\xD8"
                                 "b\0\r\0\n\0",
                                 14);
        // A zero code unit is held as two U+F700, and a lone surrogate as U+F700 and U+F7D8 from
        // its bytes 00 and D8; saving rebuilds all 14 bytes, the final CR LF included.
        QTest::newRow("utf-16le, damaged")
            << damaged << QString::fromUtf16(u"a\uF700\uF700\uF700\uF7D8b") << damaged;
        // The odd trailing byte z is held as U+F77A; saving writes it back as that one byte
        // followed by a big-endian CR LF, giving 13 bytes.
        QTest::newRow("utf-16be, odd last byte")
            << QByteArray("\xFE\xFF\0a\0\r\0\nz", 9) << QString::fromUtf16(u"a\n\uF77A")
            << QByteArray("\xFE\xFF\0a\0\r\0\nz\0\r\0\n", 13);
    }
    void byteOrderMarks() {
        QFETCH(QByteArray, file);
        QFETCH(QString, memo);
        QFETCH(QByteArray, saved);
        // A marked file must not be detected as plain UTF-8, and the detected encoding goes to
        // both reading and writing so the same mark and byte order come back.
        const qarn::NoteEncoding encoding = qarn::noteEncodingOf(file);
        QVERIFY(encoding != qarn::NoteEncoding::Utf8);
        QCOMPARE(qarn::noteTextFromFile(file, encoding), memo);
        QCOMPARE(qarn::noteFileFromText(memo, encoding), saved);
    }

    // Lines longer than the bound are shown in pieces; joining gives the text back.
    void longLinesShownInPieces_data() {
        // With a bound of 4, a longer line is cut every 4 units. Each break is the position of the
        // added line break in the shown text, counting earlier added breaks, so abcdefghij gives
        // breaks at 4 and 9. A line of exactly 4 is not cut, and a cut that would split a
        // surrogate pair moves back: abc plus a pair breaks at 3.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QList<qsizetype>>("breaks");
        const QString pair = QString::fromUtf8("\U0001F3B5");
        QTest::newRow("short lines kept") << "abcd\nef"
                                          << "abcd\nef" << QList<qsizetype>{};
        QTest::newRow("one long line") << "abcdefghij"
                                       << "abcd\nefgh\nij" << QList<qsizetype>{4, 9};
        QTest::newRow("exactly the bound, then a long one") << "abcd\nefghi\n"
                                                            << "abcd\nefgh\ni\n"
                                                            << QList<qsizetype>{9};
        QTest::newRow("pair at the cut") << "abc" + pair + "d"
                                         << "abc\n" + pair + "d" << QList<qsizetype>{3};
        QTest::newRow("empty lines") << "\n\n"
                                     << "\n\n"
                                     << QList<qsizetype>{};
    }
    void longLinesShownInPieces() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(QList<qsizetype>, breaks);
        const qarn::ShownNoteText pieces = qarn::splitLongLines(text, 4);
        QCOMPARE(pieces.text, shown);
        QCOMPARE(pieces.breaks, breaks);
        // Joining the shown text at the recorded breaks must give the original text back.
        QCOMPARE(qarn::joinLongLines(pieces.text, pieces.breaks), text);
    }

    // Edits of the shown text move the added breaks; a removed one is gone, and a line break
    // typed where one was added stays a line break.
    void breaksFollowEdits_data() {
        // An insertion at a break's own position pushes the break along, and one just after it
        // leaves the break in place. A removal covering a break drops it, and later breaks move by
        // added minus removed, so removing one at 4 turns 9 into 8.
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("added");
        QTest::addColumn<QList<qsizetype>>("breaks");
        // Breaks at 4 and 9, as in "abcd\nefgh\nij".
        QTest::newRow("typed before both") << 1 << 0 << 2 << QList<qsizetype>{6, 11};
        QTest::newRow("typed just before a break") << 4 << 0 << 1 << QList<qsizetype>{5, 10};
        QTest::newRow("typed just after a break") << 5 << 0 << 1 << QList<qsizetype>{4, 10};
        QTest::newRow("break removed") << 4 << 1 << 0 << QList<qsizetype>{8};
        QTest::newRow("span over both replaced") << 2 << 9 << 1 << QList<qsizetype>{};
        QTest::newRow("after both") << 10 << 2 << 0 << QList<qsizetype>{4, 9};
    }
    void breaksFollowEdits() {
        QFETCH(int, position);
        QFETCH(int, removed);
        QFETCH(int, added);
        QFETCH(QList<qsizetype>, breaks);
        QList<qsizetype> moved{4, 9};
        qarn::moveNoteBreaks(moved, position, removed, added);
        QCOMPARE(moved, breaks);
    }

    // A position that no longer holds a line break is not taken for one.
    void joinIgnoresStalePositions() {
        // Only position 2 holds a line break in ab\ncd; position 1 holds a letter and 7 is past
        // the end, so both are ignored.
        QCOMPARE(qarn::joinLongLines("ab\ncd", {1, 2, 7}), QStringLiteral("abcd"));
    }

    // Valid UTF-8, including a character outside the BMP and a tab, decodes to the same characters
    // with nothing escaped.
    void validTextReadsAsItself() {
        const QString text = QString::fromUtf8("Заметки: ♪ \U0001F3B5 tab\tend");
        QCOMPARE(qarn::decodeNoteBytes(text.toUtf8()), text);
    }
};

QTEST_GUILESS_MAIN(TestNoteText)
#include "tst_note_text.moc"
