// Walking a dropped folder for media files.
#include "platform/FolderWalk.h"

#include "core/paths/PathBytes.h"
#include "core/playlist/OpenPatterns.h"

#include <QSet>

#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace qarn {

namespace {

struct Walk {
    QSet<QPair<quint64, quint64>> entered; // device and inode of each folder entered
    QStringList found;
    qsizetype maxFiles = 0;

    void folder(const QString& path) {
        const QByteArray bytes = pathToBytes(path);
        struct stat st {};
        if (::stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
            return;
        const QPair<quint64, quint64> id{quint64(st.st_dev), quint64(st.st_ino)};
        if (entered.contains(id))
            return;
        entered.insert(id);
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
        std::sort(names.begin(), names.end(), nameOrderLess);
        for (const QString& name : names) {
            if (found.size() >= maxFiles)
                return;
            const QString child = path.endsWith('/') ? path + name : path + '/' + name;
            struct stat cst {};
            if (::stat(pathToBytes(child).constData(), &cst) != 0)
                continue; // a dangling link
            if (S_ISDIR(cst.st_mode))
                folder(child);
            else if (S_ISREG(cst.st_mode) && isOpenDialogMedia(name))
                found << child;
        }
    }
};

} // namespace

QStringList mediaFilesUnder(const QString& folder, qsizetype maxFiles) {
    Walk w;
    w.maxFiles = maxFiles;
    w.folder(folder);
    return w.found;
}

} // namespace qarn
