// Playlist file formats: ".qpl" lines and ".wpl" documents, as bytes.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

namespace qarn {

// Cuts text into lines: CR LF, a lone CR and a lone LF each end a line; a break at the very end
// adds no empty line; a line that holds a zero byte is left out. Bytes are decoded as UTF-8, and
// bytes that are not UTF-8 are kept (see PathBytes.h).
QStringList splitPlaylistLines(QByteArrayView text);

// False for an entry with a line break or a zero, which a ".qpl" cannot hold.
bool isStorableInQpl(const QString& path);

// The ".qpl" bytes of a playlist: every entry followed by CR LF; an empty list gives no bytes.
// Entries that cannot be stored are left out.
QByteArray formatQpl(const QStringList& paths);

// Far above any real playlist (100,000 entries are a few MB), far below what would exhaust memory.
inline constexpr qint64 kMaxPlaylistBytes = 256LL << 20;

// The media paths of a ".wpl" document in document order: the src of every media element,
// character references decoded, a relative src resolved against wplFolder. A document that is
// not well-formed XML is scanned line by line for <media src=" instead, each path running to the
// next double quote. Media without a src, or with an empty one, are skipped.
QStringList parseWpl(const QByteArray& bytes, const QString& wplFolder);

} // namespace qarn
