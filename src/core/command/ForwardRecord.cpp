// The forwarded record as text, and the command it carries.
#include "core/command/ForwardRecord.h"

#include "core/paths/PathBytes.h"
#include "core/paths/PathParts.h"

namespace qarn {

QByteArray encodeForwardRecord(const QString& text) {
    // The text is turned into its file-system bytes before wire encoding, and decodeForwardRecord
    // uses pathFromBytes to turn them back.
    const std::string record = wire::encodeForwardRecord(pathToBytes(text).toStdString());
    return QByteArray(record.data(), qsizetype(record.size()));
}

std::optional<ForwardHeader> peekForwardHeader(const QByteArray& bytes) {
    // The header is read through a view of the bytes, without copying them.
    return wire::peekForwardHeader(std::string_view(bytes.constData(), size_t(bytes.size())));
}

std::optional<QString> decodeForwardRecord(const QByteArray& record) {
    const auto text =
        wire::decodeForwardRecord(std::string_view(record.constData(), size_t(record.size())));
    // A record that the wire layer refuses gives no text.
    if (!text)
        return std::nullopt;
    return pathFromBytes(QByteArray(text->data(), qsizetype(text->size())));
}

// The first and last characters are dropped, with a surrogate pair counting as one character.
// "xaby" gives "ab", and two characters or fewer give an empty string.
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
    // These are exact, case-sensitive matches. Any other text is a file, and it is a playlist only
    // when extensionOf returns kQplExtension.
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
