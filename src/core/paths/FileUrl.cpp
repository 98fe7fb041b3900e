// Decoding file: addresses into paths.
#include "core/paths/FileUrl.h"

#include "core/paths/PathBytes.h"

namespace qarn {

std::optional<QString> localPathOfUrl(const QUrl& url) {
    if (!url.isValid() || url.scheme().compare(u"file", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(u"localhost", Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // The fully encoded path is ASCII; its escapes are the name's own bytes.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.startsWith('/') || bytes.contains('\0'))
        return std::nullopt;
    return pathFromBytes(bytes);
}

std::optional<QString> localPathOfUrl(const QString& url) {
    return localPathOfUrl(QUrl(url));
}

QString fileUrlOfPath(const QString& path) {
    return QStringLiteral("file://") +
           QString::fromLatin1(pathToBytes(path).toPercentEncoding("/"));
}

} // namespace qarn
