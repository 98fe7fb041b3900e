// A save killed at any moment leaves the old file or the new one, whole, and no temporary file
// once the program has started again (the settings and the automatic playlist) or saved the
// same file again (a saved playlist, a notes file). A child process saves two versions in turn
// through the program's own save routes and is killed with SIGKILL at random moments, aimed by
// how long a save takes in this build on this machine right now.
#include "core/notes/NoteText.h"
#include "core/paths/ProgramDir.h"
#include "core/settings/ProfileFile.h"
#include "platform/Files.h"
#include "platform/PlayerFiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <array>
#include <csignal>
#include <ctime>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace qarn;

namespace {

constexpr int kInjections = 1000;
// Kills go on past kInjections until some have landed inside a save and some after one, for at
// most this long; only a machine that stalls for minutes reaches it.
constexpr int kAimingDeadlineMs = 120'000;
constexpr qint64 kWidestWindowNs = 1'000'000'000;

using Save = std::function<void(const QString& path, bool second)>;

QStringList playlistOf(int n, const char* stem) {
    QStringList paths;
    for (int i = 0; i < n; ++i)
        paths << QStringLiteral("/music/%1 %2 - a title long enough to fill the file.mp3")
                     .arg(QLatin1String(stem))
                     .arg(i);
    return paths;
}

// Two versions of different sizes, so that a mix or a cut shows.
const Save saveSettings = [](const QString& path, bool second) {
    QByteArray text = "; kept comment\n[Form]\nTop=10\nLeft=20\n[Init]\n";
    for (int i = 0; i < (second ? 400 : 1500); ++i)
        text += "Key" + QByteArray::number(i) + '=' + QByteArray(second ? "b" : "a") + '\n';
    saveProfile(ProfileFile(path, text));
};
const Save savePlaylist = [](const QString& path, bool second) {
    writeQpl(path, second ? playlistOf(300, "b") : playlistOf(1200, "a"));
};
const Save saveNotes = [](const QString& path, bool second) {
    writeFileAtomically(path, noteFileFromText(QString(second ? 20000 : 70000, u'ж') + "\nend"));
};

QByteArray bytesAfter(const Save& save, const QString& path, bool second) {
    save(path, second);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QStringList temporariesIn(const QString& folder) {
    return QDir(folder).entryList({"*.tmp"}, QDir::Files | QDir::Hidden);
}

// How long one save takes, in nanoseconds: the median of a few, as a sanitizer build or a busy
// machine makes it now. The file is left as the last of them saved it.
qint64 saveTime(const Save& save, const QString& path) {
    std::array<qint64, 7> times{};
    bool next = true;
    for (qint64& t : times) {
        QElapsedTimer clock;
        clock.start();
        save(path, next);
        t = clock.nsecsElapsed();
        next = !next;
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

class TestCrashSafeSaves : public QObject {
    Q_OBJECT
private slots:
    void killedSavesLeaveAWholeFile_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("programFolder"); // cleaned at start, else by the next save
        QTest::addColumn<int>("kind");
        QTest::newRow("settings") << "qarn-player.INI" << true << 0;
        QTest::newRow("Last.qpl") << "Last.qpl" << true << 1;
        QTest::newRow("saved playlist") << "My list.qpl" << false << 1;
        QTest::newRow("notes") << "notes.txt" << false << 2;
    }
    void killedSavesLeaveAWholeFile() {
        QFETCH(QString, name);
        QFETCH(bool, programFolder);
        QFETCH(int, kind);
        const Save& save = kind == 0 ? saveSettings : kind == 1 ? savePlaylist : saveNotes;
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        const QByteArray second = bytesAfter(save, path, true);
        const QByteArray first = bytesAfter(save, path, false);
        QVERIFY(first != second && !first.isEmpty() && !second.isEmpty());

        // Kills anywhere in the child's first two saves, timed from the moment it starts the
        // first: in each step of a save and between the two. Should the machine get slower so
        // that none lands after a save, or none inside one, the window widens.
        qint64 window = 2 * saveTime(save, path);
        bytesAfter(save, path, false);
        int broken = 0;
        int sawSecond = 0;
        int leftTemporaries = 0;
        int kills = 0;
        auto* random = QRandomGenerator::global();
        const QDeadlineTimer aiming(kAimingDeadlineMs);
        while (kills < kInjections ||
               ((sawSecond == 0 || leftTemporaries == 0) && !aiming.hasExpired())) {
            if (kills > 0 && kills % 100 == 0 && (sawSecond == 0 || leftTemporaries == 0))
                window = qMin(2 * window, kWidestWindowNs);
            ++kills;
            int ready[2];
            QCOMPARE(::pipe(ready), 0);
            const pid_t child = ::fork();
            if (child == 0) {
                ::close(ready[0]);
                const char go = 1;
                if (::write(ready[1], &go, 1) != 1)
                    ::_exit(1);
                for (bool next = true;; next = !next)
                    save(path, next);
            }
            ::close(ready[1]);
            char go = 0;
            const bool started = ::read(ready[0], &go, 1) == 1;
            ::close(ready[0]);
            const qint64 ns = random->bounded(window);
            const timespec wait{time_t(ns / 1'000'000'000), long(ns % 1'000'000'000)};
            ::nanosleep(&wait, nullptr);
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            QVERIFY(started);

            QFile f(path);
            const QByteArray now = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            if (now != first && now != second)
                ++broken;
            sawSecond += now == second;
            leftTemporaries += !temporariesIn(dir.path()).isEmpty();
            if (programFolder) {
                // What the program does at start.
                removeStaleTemporaries(path);
            } else {
                // The next save of that file, as the user makes it.
                save(path, now == second);
            }
            QVERIFY2(temporariesIn(dir.path()).isEmpty(), qPrintable(name));
        }
        QCOMPARE(broken, 0);
        // The kills must have landed both between saves and inside them.
        QVERIFY(sawSecond > 0);
        QVERIFY(leftTemporaries > 0);
        qInfo("%s: %d kills within %lld us: %d left a temporary, %d the second version, 0 broken",
              qPrintable(name), kills, window / 1000, leftTemporaries, sawSecond);
    }

    // Only the temporaries of that file go: another file's, a link and an unrelated name stay.
    void cleanupTouchesOnlyItsOwnTemporaries() {
        QTemporaryDir dir;
        const QString path = dir.filePath("Last.qpl");
        const QStringList ours{".Last.qpl.0123abcd.tmp", ".Last.qpl.ffffffff.tmp"};
        const QStringList others{".Other.qpl.0123abcd.tmp", ".Last.qpl.0123ABCD.tmp",
                                 ".Last.qpl.123.tmp", "Last.qpl.0123abcd.tmp", "Last.qpl"};
        for (const QString& n : ours + others) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(dir.filePath("Last.qpl"), dir.filePath(".Last.qpl.00000000.tmp")));
        QCOMPARE(removeStaleTemporaries(path), 2);
        for (const QString& n : ours)
            QVERIFY(!QFileInfo::exists(dir.filePath(n)));
        for (const QString& n : others)
            QVERIFY2(QFileInfo::exists(dir.filePath(n)), qPrintable(n));
        QVERIFY(QFileInfo(dir.filePath(".Last.qpl.00000000.tmp")).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TestCrashSafeSaves)
#include "tst_crash_safe_saves.moc"
