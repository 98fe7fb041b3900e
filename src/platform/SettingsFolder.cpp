// The settings folder: chosen once at start, made just before the first save into it.
#include "platform/SettingsFolder.h"

#include "core/paths/PathBytes.h"
#include "core/paths/SettingsDir.h"
#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qarn {

namespace {

[[noreturn]] void fail(const QString& dir, int error) {
    throw FileError(QStringLiteral("Cannot make the settings folder \"%1\": %2")
                        .arg(displayablePath(dir), QString::fromLocal8Bit(std::strerror(error)))
                        .toStdString());
}

QString homeFolder() {
    // HOME wins when set and non-empty; only otherwise is the password database asked, for the
    // real user id, and with neither an empty path is passed to settingsFolderFor.
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return pathFromBytes(home);
    const passwd* pw = ::getpwuid(::getuid());
    return pw && pw->pw_dir ? pathFromBytes(pw->pw_dir) : QString();
}

} // namespace

bool folderWritable(const QString& dir) {
    const QByteArray path = pathToBytes(dir);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // access() alone would let root write to a 0555 folder, so the mode is checked first; X_OK is
    // required as well because creating a file in a folder needs search permission.
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return false;
    return ::access(path.constData(), W_OK | X_OK) == 0;
}

QString chooseSettingsDir(const QString& programDir) {
    return settingsFolderFor(programDir, folderWritable(programDir),
                             pathFromBytes(qgetenv("XDG_CONFIG_HOME")), homeFolder());
}

void prepareSettingsDir(const QString& dir) {
    const QByteArray path = pathToBytes(dir);
    struct stat st {};
    // An existing folder is returned at once with its mode left as it is; only a path that is not
    // a folder is an error.
    if (::stat(path.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            fail(dir, ENOTDIR);
        return;
    }
    // Each missing folder on the way, from the top down; one made meanwhile by another copy is
    // fine.
    qsizetype from = 1;
    for (;;) {
        // Starting at 1 skips the leading slash of an absolute path, so "/a/b" makes "/a" and then
        // "/a/b"; the last pass, with no slash left, uses the whole path.
        const qsizetype slash = path.indexOf('/', from);
        const QByteArray part = slash == -1 ? path : path.left(slash);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST)
            fail(dir, errno);
        if (slash == -1)
            break;
        from = slash + 1;
    }
    // Checked again after the loop because EEXIST on the last part could mean a file, not a
    // folder, already stands there.
    if (::stat(path.constData(), &st) != 0)
        fail(dir, errno);
    if (!S_ISDIR(st.st_mode))
        fail(dir, ENOTDIR);
}

} // namespace qarn
