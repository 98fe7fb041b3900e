// The forwarded command tail, its wire record and the command it carries.
#include "core/command/ForwardRecord.h"

#include <QtEndian>
#include <QtTest>

using namespace qarn;

// Checks the shell-style command tail, the length-prefixed record that carries it, and how the
// receiving side reads a command back out of that text.
class TestForward : public QObject {
    Q_OBJECT
private slots:
    // Every row resolves against the base directory /home/u. A leading dash leaves an argument
    // bare and keeps its case, and anything else is quoted. A relative path is made absolute, with
    // dot segments and doubled or trailing slashes collapsed, and an argument with :// is kept as
    // given. For example, ../x/./a.wav climbs to /home and gives /home/x/a.wav, while ../../../a
    // stops at the root as /a; c:a.mp3 has no // and is taken as a relative name.
    void tailIsBuiltLikeTheShell_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no arguments") << QStringList{} << "";
        QTest::newRow("absolute path") << QStringList{"/music/a.mp3"} << "\"/music/a.mp3\"";
        QTest::newRow("path with blanks")
            << QStringList{"/My Music/a b.mp3"} << "\"/My Music/a b.mp3\"";
        QTest::newRow("relative path") << QStringList{"sub/a.mp3"} << "\"/home/u/sub/a.mp3\"";
        QTest::newRow("dot segments") << QStringList{"../x/./a.wav"} << "\"/home/x/a.wav\"";
        QTest::newRow("switch bare") << QStringList{"-next"} << "-next";
        QTest::newRow("capital switch stays") << QStringList{"-Play"} << "-Play";
        QTest::newRow("trailing text")
            << QStringList{"-play", "a.mp3"} << "-play \"/home/u/a.mp3\"";
        QTest::newRow("url kept") << QStringList{"http://example.org/s.mp3"}
                                  << "\"http://example.org/s.mp3\"";
        QTest::newRow("utf8 name") << QStringList{"/музыка/песня.mp3"} << "\"/музыка/песня.mp3\"";
        QTest::newRow("doubled and trailing slashes")
            << QStringList{"sub//dir/"} << "\"/home/u/sub/dir\"";
        QTest::newRow("no climbing above the root") << QStringList{"../../../a"} << "\"/a\"";
        QTest::newRow("scheme-like but no //") << QStringList{"c:a.mp3"} << "\"/home/u/c:a.mp3\"";
    }
    // Arguments go in as UTF-8 byte strings and the tail comes back through fromStdString, so the
    // Cyrillic row passes only when those bytes are carried through unchanged; the trailing-text
    // row shows arguments joined by one blank.
    void tailIsBuiltLikeTheShell() {
        QFETCH(QStringList, args);
        QFETCH(QString, expected);
        std::vector<std::string> bytes;
        for (const QString& a : args)
            bytes.push_back(a.toStdString());
        QCOMPARE(QString::fromStdString(wire::buildCommandTail(bytes, "/home/u")), expected);
    }

    void recordRoundTrips_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("switch") << "-play";
        QTest::newRow("quoted path with blanks") << "\"/My Music/a.mp3\"";
        QTest::newRow("trailing blanks") << "\"/a.mp3\"  ";
        QTest::newRow("cyrillic") << "\"/музыка/песня.mp3\"";
    }
    // A record is a 4-byte little-endian marker, a 4-byte little-endian length and the UTF-8 text
    // with a closing zero, and the length counts that zero: -play gives length 6 and a 14-byte
    // record.
    void recordRoundTrips() {
        QFETCH(QString, text);
        const QByteArray record = encodeForwardRecord(text);
        QCOMPARE(qFromLittleEndian<quint32>(record.constData()), 0xF0F0F0F0u);
        QCOMPARE(qFromLittleEndian<quint32>(record.constData() + 4),
                 quint32(text.toUtf8().size() + 1));
        QCOMPARE(record.back(), '\0');
        QCOMPARE(decodeForwardRecord(record), std::optional<QString>(text));
    }

    // A null QString still gets the closing zero, so the record is the 8-byte header plus one byte
    // and announces length 1.
    void emptyTextCountsTheZeroByte() {
        const QByteArray record = encodeForwardRecord(QString());
        QCOMPARE(record.size(), 9);
        QCOMPARE(qFromLittleEndian<quint32>(record.constData() + 4), 1u);
    }

    // Each spoiled record is the 14-byte -play record with one field changed, so only that field
    // can cause the refusal. A length equal to kForwardMaxRecord is already refused, as is a
    // length of zero or a record cut below its 8 header bytes or below the 6 announced bytes.
    void badRecordsAreRejected_data() {
        QTest::addColumn<QByteArray>("record");
        const QByteArray good = encodeForwardRecord("-play");
        QByteArray badMarker = good;
        badMarker[0] = 0x0F;
        QByteArray oversized = good;
        qToLittleEndian<quint32>(kForwardMaxRecord, oversized.data() + 4);
        QByteArray zeroLength = good;
        qToLittleEndian<quint32>(0, zeroLength.data() + 4);
        QTest::newRow("wrong marker") << badMarker;
        QTest::newRow("shorter than header") << good.left(5);
        QTest::newRow("shorter than announced") << good.left(good.size() - 2);
        QTest::newRow("over the size cap") << oversized;
        QTest::newRow("zero length") << zeroLength;
        QTest::newRow("nothing") << QByteArray();
    }
    // Refusal shows as an empty optional, not as a partial string.
    void badRecordsAreRejected() {
        QFETCH(QByteArray, record);
        QVERIFY(!decodeForwardRecord(record).has_value());
    }

    // The length still announces 7 bytes, yet decoding ends at the zero written after abc, so the
    // text is read up to its first zero and not by the announced length alone.
    void textStopsAtFirstZeroByte() {
        QByteArray record = encodeForwardRecord("abcdef");
        record[kForwardHeaderSize + 3] = '\0';
        QCOMPARE(decodeForwardRecord(record), std::optional<QString>("abc"));
    }

    // commandTextOf drops the first and last character, so -play gives pla and an unquoted
    // /m/a.mp3 loses its slash and its 3; two characters or fewer give an empty command, which is
    // Nothing. Only the exact, case-sensitive pla, nex and las are switches, so -Play, a trailing
    // blank or a following path are MediaFile. Only a lowercase .qpl ending names a playlist. A
    // character outside the BMP counts as one, so no half surrogate pair is left.
    void commandTextAndItsMeaning_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("command");
        QTest::addColumn<ForwardedCommand>("kind");
        using C = ForwardedCommand;
        QTest::newRow("empty") << ""
                               << "" << C::Nothing;
        QTest::newRow("one character") << "x"
                                       << "" << C::Nothing;
        QTest::newRow("empty quotes") << "\"\""
                                      << "" << C::Nothing;
        QTest::newRow("three characters") << "abc"
                                          << "b" << C::MediaFile;
        QTest::newRow("-play") << "-play"
                               << "pla" << C::PlayPause;
        QTest::newRow("-next") << "-next"
                               << "nex" << C::NextTrack;
        QTest::newRow("-last") << "-last"
                               << "las" << C::LastTrack;
        QTest::newRow("capital -Play") << "-Play"
                                       << "Pla" << C::MediaFile;
        QTest::newRow("-play and a blank") << "-play "
                                           << "play" << C::MediaFile;
        QTest::newRow("bare pla") << "pla"
                                  << "l" << C::MediaFile;
        QTest::newRow("quoted path") << "\"/m/a b.mp3\""
                                     << "/m/a b.mp3" << C::MediaFile;
        QTest::newRow("unquoted path") << "/m/a.mp3"
                                       << "m/a.mp" << C::MediaFile;
        QTest::newRow("cyrillic path") << "\"/музыка/песня.mp3\""
                                       << "/музыка/песня.mp3" << C::MediaFile;
        QTest::newRow("playlist") << "\"/m/list.qpl\""
                                  << "/m/list.qpl" << C::Playlist;
        QTest::newRow("capital .QPL") << "\"/m/list.QPL\""
                                      << "/m/list.QPL" << C::MediaFile;
        QTest::newRow(".wpl") << "\"/m/list.wpl\""
                              << "/m/list.wpl" << C::MediaFile;
        QTest::newRow(".qpl in a folder name") << "\"/m.qpl/a\""
                                               << "/m.qpl/a" << C::MediaFile;
        QTest::newRow("switch and path") << "-last \"/m/c.mid\""
                                         << "last \"/m/c.mid" << C::MediaFile;
        QTest::newRow("characters beyond the BMP") << "\U0001F3B5x\U0001F3B5"
                                                   << "x" << C::MediaFile;
        QTest::newRow("two characters beyond the BMP") << "\U0001F3B5\U0001F3B5"
                                                       << "" << C::Nothing;
    }
    void commandTextAndItsMeaning() {
        QFETCH(QString, text);
        QFETCH(QString, command);
        QFETCH(ForwardedCommand, kind);
        QCOMPARE(commandTextOf(text), command);
        // Classification is given the stripped command text, not the raw forwarded text.
        QCOMPARE(classifyCommand(commandTextOf(text)), kind);
    }
};

QTEST_GUILESS_MAIN(TestForward)
#include "tst_forward.moc"
