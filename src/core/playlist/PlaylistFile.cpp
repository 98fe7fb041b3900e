// The ".qpl" and ".wpl" formats.
#include "core/playlist/PlaylistFile.h"

#include "core/paths/PathBytes.h"
#include "core/paths/PathParts.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace qarn {

namespace {

bool isAbsoluteOrUrl(const QString& src) {
    return src.startsWith(u'/') || looksLikeUrl(src);
}

QString resolveAgainst(const QString& src, const QString& folder) {
    if (isAbsoluteOrUrl(src) || folder.isEmpty())
        return src;
    return QDir::cleanPath(folder + u'/' + src);
}

// Decodes the references a src attribute can hold, for the line scan of broken documents.
QString decodeReferences(const QString& text) {
    if (!text.contains(u'&'))
        return text;
    static const QRegularExpression reference(
        QStringLiteral("&(?:(amp|lt|gt|quot|apos)|#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6}));"));
    QString out;
    qsizetype last = 0;
    auto it = reference.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        if (!name.isEmpty()) {
            static const QHash<QString, QChar> named{{QStringLiteral("amp"), u'&'},
                                                     {QStringLiteral("lt"), u'<'},
                                                     {QStringLiteral("gt"), u'>'},
                                                     {QStringLiteral("quot"), u'"'},
                                                     {QStringLiteral("apos"), u'\''}};
            out += named.value(name);
            continue;
        }
        bool ok = false;
        const uint code = !m.captured(2).isEmpty() ? m.captured(2).toUInt(&ok, 10)
                                                   : m.captured(3).toUInt(&ok, 16);
        if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
            const char32_t c = code;
            out += QString::fromUcs4(&c, 1);
        } else {
            out += m.captured(0);
        }
    }
    out += QStringView(text).mid(last);
    return out;
}

QStringList scanWplLines(QByteArrayView bytes, const QString& wplFolder) {
    static const QString marker = QStringLiteral("<media src=\"");
    QStringList paths;
    for (const QString& line : splitPlaylistLines(bytes)) {
        for (qsizetype p = line.indexOf(marker); p >= 0; p = line.indexOf(marker, p + 1)) {
            const qsizetype start = p + marker.size();
            const qsizetype end = line.indexOf(u'"', start);
            // Without a closing quote the path was cut off; a partial path names the wrong file.
            if (end <= start)
                continue;
            const QString src = decodeReferences(line.mid(start, end - start));
            if (isStorableInQpl(src))
                paths.append(resolveAgainst(src, wplFolder));
        }
    }
    return paths;
}

} // namespace

QStringList splitPlaylistLines(QByteArrayView text) {
    QStringList lines;
    const char* const data = text.data();
    const qsizetype size = text.size();
    // No path holds a zero byte: a line with one is damaged (a zero-filled tail after a crash,
    // say) and names no file, but the lines around it still do.
    auto take = [&](qsizetype start, qsizetype end) {
        const QByteArrayView line(data + start, end - start);
        if (!line.contains('\0'))
            lines.append(pathFromBytes(line));
    };
    qsizetype start = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n')
            continue;
        take(start, i);
        if (c == '\r' && i + 1 < size && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        take(start, size);
    return lines;
}

bool isStorableInQpl(const QString& path) {
    return !path.contains(u'\r') && !path.contains(u'\n') && !path.contains(QChar(0));
}

QByteArray formatQpl(const QStringList& paths) {
    QByteArray bytes;
    qsizetype estimate = 0;
    for (const QString& path : paths)
        estimate += path.size() + 2;
    bytes.reserve(estimate);
    for (const QString& path : paths) {
        // A line break would split the entry into two bogus ones, and a zero would end the
        // reading of the file: such an entry cannot be stored in this format.
        if (!isStorableInQpl(path))
            continue;
        bytes += pathToBytes(path);
        bytes += "\r\n";
    }
    return bytes;
}

QStringList parseWpl(const QByteArray& bytes, const QString& wplFolder) {
    QStringList paths;
    QXmlStreamReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"media")
            continue;
        const QString src = xml.attributes().value(QLatin1String("src")).toString();
        // A source with a line break (from &#10; or &#13;) names no file that a ".qpl" could keep.
        if (!src.isEmpty() && isStorableInQpl(src))
            paths.append(resolveAgainst(src, wplFolder));
    }
    if (xml.hasError())
        return scanWplLines(bytes, wplFolder);
    return paths;
}

} // namespace qarn
