// Tests of whole-file reads, the atomic replacement and the readability test.
#include "FileFaults.h"
#include "TestEnv.h"
#include "platform/Files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qarn;
using qarn::test::readBytes;
using qarn::test::writeBytes;

namespace {

// Only the permission bits and the setuid, setgid and sticky bits are kept (mask 07777). stat
// follows symlinks, so a link reports its target's mode. If stat fails, the zero-initialized
// struct makes the result 0.
mode_t modeOf(const QString& fileName) {
    struct stat st {};
    ::stat(QFile::encodeName(fileName).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

class AtomicFileTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::ensurePrivateRuntimeDir(); }

    // One file goes through three replacements. The first creates it, the second empties it after
    // a chmod, and the third writes through a symlink. Mode, content and link status are checked
    // after each one.
    void replacesContentKeepingModeAndLinks() {
        QTemporaryDir dir;
        const QString file = dir.filePath("Last.qpl");

        writeFileAtomically(file, "first");
        QCOMPARE(readBytes(file), QByteArray("first"));
        // The umask can only be read by setting it, so it is set to 022 and the old value is put
        // straight back. For example, a mask of 022 gives a new file 0666 & ~022 = 0644.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        QCOMPARE(modeOf(file), mode_t(0666 & ~mask));

        // A mode set by hand must survive a replacement. This shows that the new content takes
        // over the old file's mode, not the umask default.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), 0640), 0);
        writeFileAtomically(file, "");
        QCOMPARE(readBytes(file), QByteArray());
        QCOMPARE(modeOf(file), mode_t(0640));

        const QString link = dir.filePath("link.qpl");
        QVERIFY(QFile::link(file, link));
        // Writing through the link must replace the file it points to. It must not replace the
        // link with a regular file, as the isSymLink check shows.
        writeFileAtomically(link, "through the link");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readBytes(file), QByteArray("through the link"));

        // Exactly two entries remain, the file and the link, counting hidden ones too. So no
        // temporary file is left in the folder.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), 2);
    }

    // Whatever goes wrong, the old file stays as it was and no temporary file is left behind.
    void failedWriteKeepsOldFile_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("disk full") << "full";
        QTest::newRow("read-only folder") << "read-only";
        QTest::newRow("target is a folder") << "folder";
        QTest::newRow("folder missing") << "missing";
    }
    void failedWriteKeepsOldFile() {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        QString target = dir.filePath("settings.INI");
        const QByteArray old = "[Init]\nRepeat=1\n";
        writeBytes(target, old);
        // 256 KiB is far above the 4096-byte size cap of the "full" case, so that write fails
        // partway through.
        const QByteArray large(256 * 1024, 'x');

        // Both fault holders live outside the branches so the fault lasts until the write fails.
        // They are reset before the checks so that the cap does not limit the reads and the folder
        // is readable again.
        std::unique_ptr<test::ReadOnlyFolder> readOnly;
        std::unique_ptr<test::FileSizeCap> cap;
        if (fault == "full") {
            cap = std::make_unique<test::FileSizeCap>(4096);
        } else if (fault == "read-only") {
            readOnly = std::make_unique<test::ReadOnlyFolder>(dir.path());
            if (!readOnly->active())
                QSKIP("this file system cannot make a folder read-only");
        } else if (fault == "folder") {
            // The target becomes a folder that is not empty. Replacing it must fail, and "sub"
            // with its file must still be there afterwards.
            target = dir.filePath("sub");
            QVERIFY(QDir(dir.path()).mkdir("sub"));
            writeBytes(dir.filePath("sub/keep"), old);
        } else {
            target = dir.filePath("no/such/folder/settings.INI");
        }

        QVERIFY_THROWS_EXCEPTION(FileError, writeFileAtomically(target, large));
        cap.reset();
        readOnly.reset();

        // The check always reads the original settings.INI, not target, because the "folder" and
        // "missing" cases point target elsewhere.
        QCOMPARE(readBytes(dir.filePath("settings.INI")), old);
        const QStringList left =
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        QCOMPARE(left, fault == "folder" ? QStringList({"settings.INI", "sub"})
                                         : QStringList{"settings.INI"});
    }

    // Whatever stands where a playlist, settings or help file is expected is refused at once.
    void readRefusesWhatIsNoRegularFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("named pipe without a writer") << "fifo";
        QTest::newRow("folder") << "folder";
        QTest::newRow("over the size cap") << "large";
        QTest::newRow("missing") << "missing";
    }
    void readRefusesWhatIsNoRegularFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.qpl");
        if (kind == "fifo")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkdir(path));
        else if (kind == "large")
            writeBytes(path, QByteArray(101, 'x'));
        // The cap of 100 makes the 101-byte file too large. A fifo with no writer must raise an
        // error at once instead of blocking.
        QVERIFY_THROWS_EXCEPTION(FileError, readRegularFile(path, 100));
    }

    void readTakesARegularFileWhole() {
        QTemporaryDir dir;
        // A zero byte inside the file is kept, and a cap equal to the size (3) is accepted.
        writeBytes(dir.filePath("a"), QByteArray("a\0b", 3));
        QCOMPARE(readRegularFile(dir.filePath("a"), 3), QByteArray("a\0b", 3));
    }

    void errorNamesTheFile() {
        try {
            // The path is under /proc in a folder that does not exist, so the write fails. The
            // error text must contain the full path.
            writeFileAtomically("/proc/no-such-dir/x.qpl", "x");
            QFAIL("no error");
        } catch (const FileError& e) {
            QVERIFY(QString::fromStdString(e.what()).contains("/proc/no-such-dir/x.qpl"));
        }
    }

    void readableFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath("a.mp3");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        const QString fifo = dir.filePath("pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

        QVERIFY(IsReadableFile(file));
        QVERIFY(!IsReadableFile(dir.filePath("missing.mp3")));
        QVERIFY(!IsReadableFile(QString()));
        QVERIFY(!IsReadableFile(dir.path()));
        // A fifo counts as readable, and the test only passes if the check does not block waiting
        // for a writer.
        QVERIFY(IsReadableFile(fifo)); // and returns although nobody writes to it
    }

    // A read takes what the file holds, not the cap: a one-line playlist read with a cap far
    // above the memory the process may use must still succeed.
    void readReservesTheFileNotTheCap() {
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("AddressSanitizer reserves far more address space than the limit set here");
#endif
        QTemporaryDir dir;
        const QString file = dir.filePath("one.qpl");
        writeBytes(file, "/m/a.mp3\r\n");
        // The address-space limit is set only in a forked child, so the test process itself stays
        // unlimited.
        const pid_t child = ::fork();
        if (child == 0) {
            rlimit limit{};
            ::getrlimit(RLIMIT_AS, &limit);
            // The soft limit is 1 GiB and the cap is 8 GiB, so reserving the cap would fail. Exit
            // code 0 means the right bytes, 2 means wrong bytes, and 3 means an exception.
            limit.rlim_cur = 1ULL << 30;
            ::setrlimit(RLIMIT_AS, &limit);
            try {
                const QByteArray bytes = readRegularFile(file, 8LL << 30);
                ::_exit(bytes == "/m/a.mp3\r\n" ? 0 : 2);
            } catch (...) {
                ::_exit(3);
            }
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // WIFEXITED is false if the child was killed by a signal, for example when the limit ends
        // it.
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void readRefusesWhatIsOverTheCap() {
        QTemporaryDir dir;
        const QString file = dir.filePath("big.INI");
        writeBytes(file, QByteArray(101, 'x'));
        // The cap is inclusive: 101 bytes are read with a cap of 101 and refused with a cap of
        // 100.
        QCOMPARE(readRegularFile(file, 101).size(), 101);
        QVERIFY_THROWS_EXCEPTION(FileError, readRegularFile(file, 100));
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_files.moc"
