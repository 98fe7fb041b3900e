// The command line a second copy hands to the running one: its record as text, and its meaning.
#pragma once

#include "core/command/ForwardWire.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace qarn {

using wire::kForwardHeaderSize;
using wire::kForwardMarker;
using wire::kForwardMaxRecord;
using wire::kWindowTitle;

// The record of a text (see ForwardWire.h); the text goes as the file system's bytes.
QByteArray encodeForwardRecord(const QString& text);

using wire::ForwardHeader;
using wire::isAcceptableHeader;
std::optional<ForwardHeader> peekForwardHeader(const QByteArray& bytes);

// The text of a complete record; nullopt for a wrong marker, a short record or one over the cap.
std::optional<QString> decodeForwardRecord(const QByteArray& record);

// The received text without its first and last character: a quoted path loses its quotes and
// the switches shrink to "pla", "nex" and "las". Two characters or fewer give the empty text.
QString commandTextOf(const QString& text);

enum class ForwardedCommand {
    Nothing,   // empty: the player only comes to the front
    PlayPause, // "pla"
    NextTrack, // "nex"
    LastTrack, // "las"
    Playlist,  // a path whose extension is exactly ".qpl"
    MediaFile, // any other text, taken as a path
};

// Exact, case-sensitive: "Pla" and "play" are paths.
ForwardedCommand classifyCommand(const QString& commandText);

} // namespace qarn
