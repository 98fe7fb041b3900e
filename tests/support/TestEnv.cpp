// Shared helpers for the tests.
#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn::test {

void ensurePrivateRuntimeDir() {
    // An existing XDG_RUNTIME_DIR is kept as it is.
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return;
    // The static folder lives until the program ends. It is made owner-only (0700, as the XDG base
    // directory rules ask) before this process and its children are pointed at it.
    static QTemporaryDir dir(QDir::tempPath() + "/qarn-test-runtime-XXXXXX");
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
}

void writeBytes(const QString& fileName, const QByteArray& bytes) {
    QFile f(fileName);
    // On failure QVERIFY and QCOMPARE mark the running test failed and return from this helper
    // only.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray readBytes(const QString& fileName) {
    QFile f(fileName);
    // A missing file reads as <missing>, so a comparison with expected content fails and shows
    // why.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString findTool(const QString& name) {
    return QStandardPaths::findExecutable(name);
}

namespace {

bool removeTreeBytes(const QByteArray& path) {
    struct stat st {};
    // lstat makes a symbolic link be removed itself rather than followed. A path that is already
    // gone counts as removed.
    if (::lstat(path.constData(), &st) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(st.st_mode))
        return ::unlink(path.constData()) == 0;
    ::chmod(path.constData(), 0700);
    QList<QByteArray> names;
    if (DIR* dir = ::opendir(path.constData())) {
        while (const dirent* e = ::readdir(dir)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names << name;
        }
        ::closedir(dir);
    }
    for (const QByteArray& name : names)
        removeTreeBytes(path + '/' + name);
    return ::rmdir(path.constData()) == 0;
}

} // namespace

bool removeTree(const QString& path) {
    return !path.isEmpty() && removeTreeBytes(QFile::encodeName(path));
}

QStringList programFolderFiles(const QString& dir) {
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (it.hasNext()) {
        const QString relative = QDir(dir).relativeFilePath(it.next());
        // Relative paths, sorted, without qarn-player.INI, Last.qpl and .tmp files, so two
        // listings compare directly.
        if (relative != "qarn-player.INI" && relative != "Last.qpl" && !relative.endsWith(".tmp"))
            found << relative;
    }
    found.sort();
    return found;
}

} // namespace qarn::test
