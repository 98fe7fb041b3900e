// Tests of the profile file rules and the stored player settings.
#include "FileFaults.h"
#include "TestEnv.h"
#include "core/paths/PathBytes.h"
#include "core/settings/ProfileFile.h"
#include "platform/Files.h"
#include "platform/PlayerFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>
#include <sys/stat.h>

using namespace qarn;
using qarn::test::readBytes;
using qarn::test::writeBytes;

// One temporary folder serves every case and lives as long as the test object, so files from
// earlier cases stay beside later ones; most cases reuse the single name t.INI through load.
class ProfileFileTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir_;

    // Overwrites t.INI with exactly these bytes, then parses it, so each call starts from the
    // given content alone; the returned profile keeps the file name, which the write cases use to
    // save and reread.
    ProfileFile load(const QByteArray& bytes) {
        const QString file = dir_.filePath("t.INI");
        writeBytes(file, bytes);
        return loadProfile(file);
    }

private slots:
    void initTestCase() {
        test::ensurePrivateRuntimeDir();
        QVERIFY(dir_.isValid());
    }

    // The rule these rows pin down: the whole text must be one integer, with blanks allowed only
    // before it, an optional sign, and decimal or 0x, 0X or $ hex digits, and it must fit in int;
    // anything else gives the default. For example, "-$10" is a sign followed by hex 10, so it
    // reads as -16.
    void integerRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected"); // -777 stands for "the default"
        QTest::newRow("decimal") << "10" << 10;
        QTest::newRow("leading blanks") << "  \t10" << 10;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("0x") << "0x1F" << 31;
        QTest::newRow("0X") << "0X1f" << 31;
        QTest::newRow("dollar") << "$ff" << 255;
        QTest::newRow("negative hex") << "-$10" << -16;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // The value is built as long long and narrowed, because 2147483648 does not fit in int
        // before the minus is applied.
        QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("hex int max") << "0x7FFFFFFF" << 2147483647;
        // Only leading blanks are skipped, so one blank after the digits is enough to reject the
        // text.
        QTest::newRow("trailing blank") << "10 " << -777;
        QTest::newRow("blank after sign") << "- 5" << -777;
        QTest::newRow("fraction") << "1.5" << -777;
        QTest::newRow("trailing letters") << "12abc" << -777;
        QTest::newRow("word") << "true" << -777;
        QTest::newRow("empty") << "" << -777;
        QTest::newRow("sign only") << "-" << -777;
        QTest::newRow("prefix only") << "0x" << -777;
        QTest::newRow("dollar only") << "$" << -777;
        QTest::newRow("bad hex digit") << "0x1G" << -777;
        QTest::newRow("hex letter in decimal") << "1f" << -777;
        QTest::newRow("above int") << "2147483648" << -777;
        // 0xFFFFFFFF is 4294967295. That is above int's range, so the text gives the default
        // rather than wrapping to -1.
        QTest::newRow("hex above int") << "0xFFFFFFFF" << -777;
        // Five thousand nines overflow any integer type, so the parse must notice the overflow
        // rather than wrap.
        QTest::newRow("huge") << QString(5000, u'9') << -777;
    }
    void integerRule() {
        QFETCH(QString, text);
        QFETCH(int, expected);
        const ProfileFile ini = load("[Form]\r\nTop=" + text.toUtf8() + "\r\n");
        QCOMPARE(ini.readInteger(u"Form", u"Top", -777), expected);
    }

    // A boolean is read through the integer rule: any nonzero integer is true and zero is false.
    // Text that is not an integer, such as "true", or an empty value gives the default, which is
    // why the two default columns differ only on those rows.
    void booleanRule_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("whenDefaultFalse");
        QTest::addColumn<bool>("whenDefaultTrue");
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("2") << QByteArray("2") << true << true;
        QTest::newRow("-1") << QByteArray("-1") << true << true;
        QTest::newRow("hex zero") << QByteArray("0x0") << false << false;
        QTest::newRow("true") << QByteArray("true") << false << true;
        QTest::newRow("empty") << QByteArray() << false << true;
    }
    void booleanRule() {
        QFETCH(QByteArray, text);
        QFETCH(bool, whenDefaultFalse);
        QFETCH(bool, whenDefaultTrue);
        const ProfileFile ini = load("[Init]\nEngLang=" + text + "\n");
        QCOMPARE(ini.readBool(u"Init", u"EngLang", false), whenDefaultFalse);
        QCOMPARE(ini.readBool(u"Init", u"EngLang", true), whenDefaultTrue);
    }

    // Section and key names match without regard to case or surrounding blanks, and the value is
    // everything after the first '=' kept verbatim. The first section that holds the key wins,
    // even when an earlier duplicate of that section lacks it. CR, LF and CR LF all end a line,
    // and keys before any section never match.
    void textRule_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected"); // of [Init] LastFile, default "<default>"
        QTest::newRow("plain") << QByteArray("[Init]\nLastFile=/m/a.mp3\n") << "/m/a.mp3";
        QTest::newRow("names ignore case and blanks")
            << QByteArray("[ iNIT ]\n  lastfile =/m/a.mp3\n") << "/m/a.mp3";
        QTest::newRow("value after the first =") << QByteArray("[Init]\nLastFile=a=b\n") << "a=b";
        QTest::newRow("value blanks kept") << QByteArray("[Init]\nLastFile= a \n") << " a ";
        QTest::newRow("empty value is empty") << QByteArray("[Init]\nLastFile=\n") << "";
        QTest::newRow("missing key") << QByteArray("[Init]\nRepeat=1\n") << "<default>";
        QTest::newRow("missing section") << QByteArray("[Form]\nLastFile=x\n") << "<default>";
        QTest::newRow("key before any section")
            << QByteArray("LastFile=x\n[Init]\n") << "<default>";
        QTest::newRow("other section's key")
            << QByteArray("[Init]\n[Color]\nLastFile=x\n") << "<default>";
        QTest::newRow("duplicate key: first")
            << QByteArray("[Init]\nLastFile=1\nLastFile=2\n") << "1";
        QTest::newRow("duplicate section: first")
            << QByteArray("[Init]\nLastFile=1\n[Init]\nLastFile=2\n") << "1";
        QTest::newRow("duplicate section: key only in the second")
            << QByteArray("[Init]\nRepeat=1\n[Form]\n[init]\nLastFile=2\n") << "2";
        QTest::newRow("CR LF") << QByteArray("[Init]\r\nLastFile=/a\r\n") << "/a";
        QTest::newRow("lone CR") << QByteArray("[Init]\rLastFile=/a\r") << "/a";
        QTest::newRow("no trailing newline") << QByteArray("[Init]\nLastFile=/a") << "/a";
        // None of the malformed lines before the real entry yields a value, including the LastFile
        // behind ';'. Bytes that are not UTF-8 do not stop the parse.
        QTest::newRow("garbage around")
            << QByteArray("\x01\xff\xfe garbage\n[Init\n=x\n[Init]\n;LastFile=no\n\x80=\x81\n"
                          "LastFile=/a\n")
            << "/a";
        QTest::newRow("UTF-8") << QByteArray("[Init]\nLastFile=/\xc3\xa9.mid\n")
                               << QString::fromUtf8("/é.mid");
        QTest::newRow("empty file") << QByteArray() << "<default>";
    }
    void textRule() {
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const ProfileFile ini = load(content);
        QCOMPARE(ini.readString(u"Init", u"LastFile", "<default>"), expected);
    }

    // The value is 4 MiB long and has no line break after it, yet it must come back whole, so no
    // line length limit may cut it short.
    void hugeValueReadWhole() {
        const QByteArray value(4 * 1024 * 1024, 'v');
        const ProfileFile ini = load("[Color]\nTheme=" + value);
        QCOMPARE(ini.readString(u"Color", u"Theme", QString()).size(), value.size());
    }

    // A profile in a folder named in bytes that are not UTF-8 (a theme folder in Windows-1251)
    // is read like any other.
    void profileUnderANameThatIsNotUtf8() {
        // The folder name is built and created as raw bytes, so it never passes through QString.
        // pathFromBytes then gives the QString form, which writeFileAtomically and loadProfile
        // must map back to the same bytes.
        const QByteArray folder = QFile::encodeName(dir_.path()) + "/\xd2\xe5\xec\xe0";
        QCOMPARE(::mkdir(folder.constData(), 0700), 0);
        const QString file = qarn::pathFromBytes(folder + "/scheme.INI");
        qarn::writeFileAtomically(file, "[Color]\nBack=7\n");
        QCOMPARE(loadProfile(file).readInteger(u"Color", u"Back", 0), 7);
    }

    void missingOrUnreadableFileGivesDefaults() {
        // Both a missing file and a path that is a folder must load as an empty profile that
        // answers with defaults, not throw.
        for (const QString& name : {dir_.filePath("none.INI"), dir_.path()}) {
            const ProfileFile ini = loadProfile(name);
            QCOMPARE(ini.readInteger(u"Form", u"Top", 10), 10);
            QCOMPARE(ini.readString(u"Init", u"LastFile", "d"), QStringLiteral("d"));
        }
    }

    // Each write changes only its own line; everything else stays byte for byte.
    void writeKeepsOtherLines_data() {
        // Rows: an existing key is replaced in place, keeping the name as written with its blanks
        // before '='; a new key goes after the section's last entry and before the blank line; a
        // new section is appended using the file's own CR LF and first ends an unterminated last
        // line; an empty file gets LF.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("replace in place, name's case kept")
            << QByteArray("; note\r\n[form]\r\ntop = 1\r\nLeft=2\r\n") << "Form"
            << "Top" << QByteArray("; note\r\n[form]\r\ntop =7\r\nLeft=2\r\n");
        QTest::newRow("add after the section's last entry")
            << QByteArray("[Form]\nLeft=2\n\n[Init]\nRepeat=1\n") << "Form"
            << "Top" << QByteArray("[Form]\nLeft=2\nTop=7\n\n[Init]\nRepeat=1\n");
        QTest::newRow("new section at the end, break added")
            << QByteArray("[Init]\r\nRepeat=1") << "Form"
            << "Top" << QByteArray("[Init]\r\nRepeat=1\r\n[Form]\r\nTop=7\r\n");
        QTest::newRow("new file") << QByteArray() << "Form"
                                  << "Top" << QByteArray("[Form]\nTop=7\n");
        // Only the first of two equal sections is touched, which matches the reader taking the
        // first match.
        QTest::newRow("duplicates: first one changes")
            << QByteArray("[Form]\nTop=1\n[Form]\nTop=2\n") << "Form"
            << "Top" << QByteArray("[Form]\nTop=7\n[Form]\nTop=2\n");
        QTest::newRow("garbage kept") << QByteArray("\x01\xff junk\n[Form]\nTop=\x80\n") << "Form"
                                      << "Top" << QByteArray("\x01\xff junk\n[Form]\nTop=7\n");
    }
    void writeKeepsOtherLines() {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QByteArray, after);
        // The exact bytes are compared first, then the file is reread to show that the written
        // line parses back as 7.
        ProfileFile ini = load(before);
        ini.writeInteger(section, key, 7);
        saveProfile(ini);
        QCOMPARE(readBytes(ini.fileName()), after);
        QCOMPARE(loadProfile(ini.fileName()).readInteger(section, key, 0), 7);
    }

    // A value with a line break would add a new [Init] section and a Repeat key, so writeString
    // must throw and leave the profile's bytes unchanged.
    void lineBreakInValueRefused() {
        ProfileFile ini = load("[Init]\nLastFile=/a\n");
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ini.writeString(u"Init", u"LastFile", "/a\n[Init]\nRepeat=1"));
        QCOMPARE(ini.toBytes(), QByteArray("[Init]\nLastFile=/a\n"));
    }

    void settingsDefaultsAndRoundTrip() {
        const QString programDir = dir_.filePath("program");
        // An absent file gives every default. The default lastFile is built from the program
        // folder passed in.
        const PlayerSettings defaults =
            PlayerSettings::read(loadProfile(dir_.filePath("absent.INI")), programDir);
        QCOMPARE(defaults.theme, QString());
        QCOMPARE(defaults.top, 10);
        QCOMPARE(defaults.left, 10);
        QCOMPARE(defaults.transparent, 255);
        QVERIFY(!defaults.repeat && !defaults.random && !defaults.savePlayList);
        QVERIFY(defaults.hidePl && defaults.engLang);
        QCOMPARE(defaults.lastFile, programDir + "/samples/OdeToJoy.mid");

        PlayerSettings s;
        s.theme = "/t/";
        s.top = -20;
        s.left = 3000;
        s.transparent = 100;
        s.repeat = s.random = s.savePlayList = true;
        s.hidePl = s.engLang = false;
        // An empty lastFile is stored as an empty value, and readString returns an empty value as
        // empty, so the sample file must not come back in its place.
        s.lastFile = QString();
        ProfileFile ini = loadProfile(dir_.filePath("round.INI"));
        // Both write halves are needed for a full round trip: the window and options, then the
        // rest.
        s.writeWindowAndOptions(ini);
        s.writeRemaining(ini);
        saveProfile(ini);
        const PlayerSettings back = PlayerSettings::read(loadProfile(ini.fileName()), programDir);
        QCOMPARE(back.theme, s.theme);
        QCOMPARE(back.top, s.top);
        QCOMPARE(back.left, s.left);
        QCOMPARE(back.transparent, s.transparent);
        QVERIFY(back.repeat && back.random && back.savePlayList);
        QVERIFY(!back.hidePl && !back.engLang);
        QCOMPARE(back.lastFile, QString()); // stored empty, read empty: not the default
    }

    // A path the file cannot hold (a theme folder or a file named with a line break) is stored
    // empty, and the settings after it are stored still.
    void unstorablePathsDoNotCostTheRest_data() {
        // A CR, LF or zero character in a path makes writeRemaining store an empty value for that
        // key instead of throwing. The keys written after it, HidePl and EngLang, are still set.
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("lastFile");
        QTest::addColumn<QString>("storedTheme");
        QTest::addColumn<QString>("storedLastFile");
        QTest::newRow("theme with LF") << "/t/two\nlines/"
                                       << "/m/a.wav"
                                       << ""
                                       << "/m/a.wav";
        QTest::newRow("theme with CR") << "/t/two\rlines/"
                                       << "/m/a.wav"
                                       << ""
                                       << "/m/a.wav";
        QTest::newRow("last file with a zero") << "/t/" << QString("/m/a") + QChar(0) + "b.wav"
                                               << "/t/"
                                               << "";
        QTest::newRow("both") << "/t/\n"
                              << "/m/\n"
                              << ""
                              << "";
    }
    void unstorablePathsDoNotCostTheRest() {
        QFETCH(QString, theme);
        QFETCH(QString, lastFile);
        QFETCH(QString, storedTheme);
        QFETCH(QString, storedLastFile);
        PlayerSettings s;
        s.theme = theme;
        s.lastFile = lastFile;
        s.hidePl = s.engLang = false;
        // The file starts with old values, so an empty result proves the key was overwritten
        // rather than left alone.
        ProfileFile ini = load("[Init]\nLastFile=/old.wav\n[Color]\nTheme=/old/\n");
        s.writeRemaining(ini);
        QCOMPARE(ini.readString(u"Color", u"Theme", "x"), storedTheme);
        QCOMPARE(ini.readString(u"Init", u"LastFile", "x"), storedLastFile);
        QCOMPARE(ini.readBool(u"Init", u"HidePl", true), false);
        QCOMPARE(ini.readBool(u"Init", u"EngLang", true), false);
    }

    // The close order: what was saved before a failing step stays, the rest is not written.
    void failedSaveKeepsEarlierSteps() {
        // The first half is saved; then the folder is made read-only, so saving the second half
        // throws. Rereading shows Top 42 from the first save, the old LastFile and no EngLang: a
        // failed save leaves the file as the earlier save left it.
        QTemporaryDir folder;
        const QString file = folder.filePath("qarn-player.INI");
        writeBytes(file, "[Init]\nLastFile=/old.mp3\n");
        PlayerSettings s;
        s.top = 42;
        s.lastFile = "/new.mp3";
        ProfileFile ini = loadProfile(file);
        s.writeWindowAndOptions(ini);
        saveProfile(ini);
        {
            test::ReadOnlyFolder readOnly(folder.path());
            // Without a read-only folder the save would succeed and nothing would be tested, so
            // the case is skipped.
            if (!readOnly.active())
                QSKIP("this file system cannot make a folder read-only");
            s.writeRemaining(ini);
            QVERIFY_THROWS_EXCEPTION(FileError, saveProfile(ini));
        }
        const ProfileFile back = loadProfile(file);
        QCOMPARE(back.readInteger(u"Form", u"Top", 0), 42);
        QCOMPARE(back.readString(u"Init", u"LastFile", {}), QStringLiteral("/old.mp3"));
        QVERIFY(!back.valueExists(u"Init", u"EngLang"));
    }

    void paths() {
        // The settings file is the program path with its last suffix replaced by .INI, or with
        // .INI appended when there is none. The dot in the folder /x.d is not taken for a suffix.
        QCOMPARE(settingsFilePath("/opt/qarn/qarn-player"),
                 QStringLiteral("/opt/qarn/qarn-player.INI"));
        QCOMPARE(settingsFilePath("/x.d/qarn.exe"), QStringLiteral("/x.d/qarn.INI"));

        const QString programDir = dir_.filePath("prog");
        QVERIFY(QDir().mkpath(programDir + "/thems/blue"));
        writeBytes(programDir + "/thems/blue/play.bmp", "BM");
        const QString fallback = programDir + "/thems/default/";
        // A theme folder is kept only when it is given with its trailing slash and holds the file
        // written above. Without the slash, when the folder does not exist, or when the path is
        // empty, it falls back to thems/default/ under the program folder.
        QCOMPARE(defaultThemeFolder(programDir + "/"), fallback);
        QCOMPARE(themeFolderFrom(programDir + "/thems/blue/", programDir, IsReadableFile),
                 programDir + "/thems/blue/");
        QCOMPARE(themeFolderFrom(programDir + "/thems/blue", programDir, IsReadableFile), fallback);
        QCOMPARE(themeFolderFrom(programDir + "/thems/none/", programDir, IsReadableFile),
                 fallback);
        QCOMPARE(themeFolderFrom(QString(), programDir, IsReadableFile), fallback);
    }

    // What could not be read is never replaced by the few keys the player writes.
    void unreadableFileIsNeverSavedOver() {
        // The path is a named pipe with no writer. loadProfile must return defaults without
        // blocking on it, and the save must fail.
        const QString path = dir_.filePath("pipe.INI");
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        ProfileFile ini = loadProfile(path);
        QCOMPARE(ini.readInteger(u"Form", u"Top", 10), 10);
        ini.writeInteger(u"Form", u"Top", 5);
        QVERIFY_THROWS_EXCEPTION(FileError, saveProfile(ini));
        // The pipe is still there and was not replaced by a regular file holding only Top.
        QVERIFY(QFileInfo(path).isFile() == false);
    }
};

QTEST_GUILESS_MAIN(ProfileFileTest)
#include "tst_profile_file.moc"
