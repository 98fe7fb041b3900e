// Walking a dropped folder for media files.
#include "platform/FolderWalk.h"

#include "core/paths/FileSystems.h"
#include "core/paths/PathBytes.h"
#include "core/playlist/OpenPatterns.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace qarn {

namespace {

// The real path of a name, links resolved; empty when it leads nowhere.
QString realPathOf(const QByteArray& bytes) {
    // realpath with a null buffer allocates the result, which is freed once it has been copied
    // into a QString.
    char* real = ::realpath(bytes.constData(), nullptr);
    if (!real)
        return {};
    const QString path = pathFromBytes(real);
    std::free(real);
    return path;
}

// State shared by one recursive walk: each call to folder reads and extends the same sets and
// list.
struct Walk {
    // Marked before a folder is read, so a link leading back to a folder already entered ends the
    // recursion there.
    QSet<QPair<quint64, quint64>> entered; // device and inode of each folder entered
    // Major and minor numbers of the pseudo file systems; left empty when mountinfo cannot be
    // read, so nothing is excluded then.
    QSet<DeviceNumber> pseudo;
    QString tree; // the dropped folder's real path
    QStringList found;
    qsizetype maxFiles = 0;

    bool onRealFiles(const struct stat& st) const {
        return !pseudo.contains({quint32(major(st.st_dev)), quint32(minor(st.st_dev))});
    }

    // st must describe path itself, with links already resolved, so that the device and inode
    // identify the folder.
    void folder(const QString& path, const struct stat& st) {
        const QPair<quint64, quint64> id{quint64(st.st_dev), quint64(st.st_ino)};
        if (!onRealFiles(st) || entered.contains(id))
            return;
        entered.insert(id);
        const QByteArray bytes = pathToBytes(path);
        DIR* d = ::opendir(bytes.constData());
        if (!d)
            return;
        QStringList names;
        while (const dirent* e = ::readdir(d)) {
            const QByteArray name(e->d_name);
            if (name != "." && name != "..")
                names << pathFromBytes(name);
        }
        ::closedir(d);
        // Sorting before recursing puts a sub-folder's files at the sub-folder's place among its
        // siblings.
        std::sort(names.begin(), names.end(), nameOrderLess);
        for (const QString& name : names) {
            // Checked before each entry and again by every caller after a nested folder returns;
            // with maxFiles 2, once two files are found every remaining name ends its walk.
            if (found.size() >= maxFiles)
                return;
            const QString child = path.endsWith('/') ? path + name : path + '/' + name;
            const QByteArray childBytes = pathToBytes(child);
            struct stat cst {};
            // lstat shows the link itself; for a link leading inside the tree, stat then
            // overwrites cst with the target's status.
            if (::lstat(childBytes.constData(), &cst) != 0)
                continue;
            // A link is followed only to what lies inside the dropped folder.
            if (S_ISLNK(cst.st_mode) && (!isInsideTree(tree, realPathOf(childBytes)) ||
                                         ::stat(childBytes.constData(), &cst) != 0))
                continue;
            if (S_ISDIR(cst.st_mode))
                folder(child, cst);
            else if (S_ISREG(cst.st_mode) && isOpenDialogMedia(name))
                found << child;
        }
    }
};

} // namespace

QStringList mediaFilesUnder(const QString& folder, qsizetype maxFiles) {
    Walk w;
    w.maxFiles = maxFiles;
    const QByteArray bytes = pathToBytes(folder);
    // Empty when the folder cannot be resolved, and then nothing is walked.
    w.tree = realPathOf(bytes);
    QFile mounts(QStringLiteral("/proc/self/mountinfo"));
    if (mounts.open(QIODevice::ReadOnly))
        w.pseudo = pseudoFileSystemDevices(mounts.readAll());
    struct stat st {};
    if (!w.tree.isEmpty() && ::stat(bytes.constData(), &st) == 0 && S_ISDIR(st.st_mode))
        w.folder(folder, st);
    return w.found;
}

} // namespace qarn
