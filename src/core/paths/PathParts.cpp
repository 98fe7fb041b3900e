// Path parts.
#include "core/paths/PathParts.h"

#include "core/paths/PlainPath.h"

namespace qarn {

QString fileNameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

QString extensionOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const qsizetype dot = path.lastIndexOf(u'.');
    return dot > slash ? path.mid(dot) : QString();
}

QString folderOf(const QString& path) {
    return path.left(path.lastIndexOf(u'/') + 1);
}

bool looksLikeUrl(const QString& text) {
    // A scheme is ASCII only, so the first characters' Latin-1 form decides.
    return plain::looksLikeUrl(text.left(64).toLatin1().toStdString());
}

} // namespace qarn
