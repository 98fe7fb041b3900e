// Where the settings live: beside a program folder the user may write, else in the user's
// configuration folder, made private when first needed.
#include "TestEnv.h"
#include "core/paths/SettingsDir.h"
#include "platform/Files.h"
#include "platform/SettingsFolder.h"

#include <QtTest>

#include <sys/stat.h>

namespace {

// Returns the permission bits, setuid, setgid and sticky included, or -1 when stat fails, so a
// missing path never equals an expected mode.
int modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

} // namespace

// All cases share one temporary folder. A folder chmodded 0555 can remain when a check fails
// before its mode is restored, hence removeTree in cleanupTestCase.
class TestSettingsFolder : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // A read-only folder left by a failed check goes too.
    void cleanupTestCase() { qarn::test::removeTree(m_dir.path()); }

    void folderFromProgramFolderAndEnvironment_data() {
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        // A writable program folder wins. Otherwise an absolute config home plus "/qarn-player" is
        // used, joined with a single slash; an empty or relative one falls back to home/.config;
        // with neither, the program folder is used.
        QTest::newRow("writable program folder") << true << "/x"
                                                 << "/h"
                                                 << "/opt/q";
        QTest::newRow("config home") << false << "/x/conf"
                                     << "/h"
                                     << "/x/conf/qarn-player";
        QTest::newRow("config home with slash") << false << "/x/"
                                                << "/h"
                                                << "/x/qarn-player";
        QTest::newRow("no config home") << false << ""
                                        << "/h"
                                        << "/h/.config/qarn-player";
        QTest::newRow("relative config home ignored") << false << "conf"
                                                      << "/h"
                                                      << "/h/.config/qarn-player";
        QTest::newRow("nowhere else") << false << ""
                                      << ""
                                      << "/opt/q";
    }
    void folderFromProgramFolderAndEnvironment() {
        QFETCH(bool, writable);
        QFETCH(QString, xdg);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        QCOMPARE(qarn::settingsFolderFor("/opt/q", writable, xdg, home), expected);
    }

    // A mode without any write bit counts as read-only, also for root.
    void writableFollowsTheMode() {
        const QString d = m_dir.filePath("prog");
        QVERIFY(QDir().mkpath(d));
        QVERIFY(qarn::folderWritable(d));
        QCOMPARE(::chmod(QFile::encodeName(d).constData(), 0555), 0);
        QVERIFY(!qarn::folderWritable(d));
        QVERIFY(!qarn::folderWritable(m_dir.filePath("missing")));
        QFile f(m_dir.filePath("file"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(!qarn::folderWritable(f.fileName()));

        // The variable set here stays for the later cases. chooseSettingsDir falls back to it only
        // for the read-only folder d.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.filePath("conf")));
        QCOMPARE(qarn::chooseSettingsDir(d), m_dir.filePath("conf/qarn-player"));
        QCOMPARE(qarn::chooseSettingsDir(m_dir.path()), m_dir.path());
        ::chmod(QFile::encodeName(d).constData(), 0755);
    }

    void preparedFoldersArePrivate() {
        const QString top = m_dir.filePath("home/.config");
        const QString d = top + "/qarn-player";
        // The missing parent .config is created too, and it is made private as well.
        qarn::prepareSettingsDir(d);
        QCOMPARE(modeOf(d), 0700);
        QCOMPARE(modeOf(top), 0700);
        // One that is there already is left as it is.
        QCOMPARE(::chmod(QFile::encodeName(d).constData(), 0750), 0);
        qarn::prepareSettingsDir(d);
        QCOMPARE(modeOf(d), 0750);
    }

    // A regular file at the place, or in its parent's place, throws FileError both times and keeps
    // its content.
    void aFileInThePlaceIsRefused() {
        const QString place = m_dir.filePath("taken");
        QFile f(place);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        QVERIFY_THROWS_EXCEPTION(qarn::FileError, qarn::prepareSettingsDir(place));
        QVERIFY_THROWS_EXCEPTION(qarn::FileError, qarn::prepareSettingsDir(place + "/qarn-player"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsFolder)
#include "tst_settings_folder.moc"
