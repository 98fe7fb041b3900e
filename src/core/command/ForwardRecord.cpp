// Building the forwarded command tail, packing it into the record and reading its command.
#include "core/command/ForwardRecord.h"

#include "core/paths/PathBytes.h"
#include "core/paths/PathParts.h"

#include <QDir>
#include <QtEndian>

namespace qarn {

QString buildCommandTail(const QStringList& args, const QString& cwd) {
    QStringList parts;
    parts.reserve(args.size());
    for (const QString& arg : args) {
        if (arg.startsWith('-')) {
            parts << arg;
            continue;
        }
        // A relative path typed in a terminal must reach the running copy as the same file.
        const QString path =
            looksLikeUrl(arg) ? arg : QDir::cleanPath(QDir(cwd).absoluteFilePath(arg));
        parts << '"' + path + '"';
    }
    return parts.join(' ');
}

QByteArray encodeForwardRecord(const QString& text) {
    const QByteArray bytes = pathToBytes(text);
    QByteArray record(kForwardHeaderSize, '\0');
    qToLittleEndian<quint32>(kForwardMarker, record.data());
    qToLittleEndian<quint32>(quint32(bytes.size() + 1), record.data() + 4);
    record += bytes;
    record += '\0';
    return record;
}

std::optional<ForwardHeader> peekForwardHeader(const QByteArray& bytes) {
    if (bytes.size() < kForwardHeaderSize)
        return std::nullopt;
    ForwardHeader h;
    h.marker = qFromLittleEndian<quint32>(bytes.constData());
    h.cbData = qFromLittleEndian<quint32>(bytes.constData() + 4);
    return h;
}

bool isAcceptableHeader(const ForwardHeader& h) {
    return h.marker == kForwardMarker && h.cbData >= 1 &&
           h.cbData <= quint32(kForwardMaxRecord - kForwardHeaderSize);
}

std::optional<QString> decodeForwardRecord(const QByteArray& record) {
    const auto h = peekForwardHeader(record);
    if (!h || !isAcceptableHeader(*h) || record.size() < kForwardHeaderSize + qsizetype(h->cbData))
        return std::nullopt;
    const QByteArray body = record.mid(kForwardHeaderSize, h->cbData);
    const qsizetype zero = body.indexOf('\0');
    return pathFromBytes(zero < 0 ? body : body.left(zero));
}

QString commandTextOf(const QString& text) {
    // A character outside the BMP is one character, not its two halves.
    const auto pairAt = [&](qsizetype i) {
        return i >= 0 && i + 1 < text.size() && text[i].isHighSurrogate() &&
               text[i + 1].isLowSurrogate();
    };
    const qsizetype first = pairAt(0) ? 2 : 1;
    const qsizetype last = pairAt(text.size() - 2) ? 2 : 1;
    const qsizetype length = text.size() - first - last;
    return length > 0 ? text.mid(first, length) : QString();
}

ForwardedCommand classifyCommand(const QString& commandText) {
    if (commandText.isEmpty())
        return ForwardedCommand::Nothing;
    if (commandText == u"pla")
        return ForwardedCommand::PlayPause;
    if (commandText == u"nex")
        return ForwardedCommand::NextTrack;
    if (commandText == u"las")
        return ForwardedCommand::LastTrack;
    return extensionOf(commandText) == kQplExtension ? ForwardedCommand::Playlist
                                                     : ForwardedCommand::MediaFile;
}

} // namespace qarn
