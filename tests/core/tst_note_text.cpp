// Notes files as text: lines, CR LF on writing, and every byte kept.
#include "core/notes/NoteText.h"

#include <QTest>

class TestNoteText : public QObject {
    Q_OBJECT

private slots:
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

    void validTextReadsAsItself() {
        const QString text = QString::fromUtf8("Заметки: ♪ \U0001F3B5 tab\tend");
        QCOMPARE(qarn::decodeNoteBytes(text.toUtf8()), text);
    }
};

QTEST_GUILESS_MAIN(TestNoteText)
#include "tst_note_text.moc"
