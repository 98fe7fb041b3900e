// Notes files as text: bytes to lines and back, without losing a byte that is not UTF-8.
#pragma once

#include <QByteArray>
#include <QString>

namespace qarn {

// Decodes UTF-8. A byte that is not part of valid UTF-8 becomes one character of a private-use
// block (U+F700 + byte), and so do the bytes of characters that would be ambiguous with it or
// that a text document turns into something else (U+0000, U+2028, U+2029, that block itself),
// so encodeNoteText gives the same bytes back.
QString decodeNoteBytes(const QByteArray& bytes);
QByteArray encodeNoteText(const QString& text);

// A file's text to the memo's text: lines end at CR LF, LF or a lone CR; a final line break
// adds no empty line. The lines are joined with "\n".
QString noteTextFromFile(const QByteArray& bytes);

// The memo's lines (separated by "\n") to a file: every line ended by CR LF; an empty memo
// writes nothing.
QByteArray noteFileFromText(const QString& text);

} // namespace qarn
