// Notes files as text: bytes to lines and back, without losing a byte that is not UTF-8.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace qarn {

// Decodes UTF-8. A byte that is not part of valid UTF-8 becomes one character of a private-use
// block (U+F700 + byte), and so do the bytes of characters that would be ambiguous with it or
// that a text document turns into something else (U+0000, U+2028, U+2029, that block itself),
// so encodeNoteText gives the same bytes back.
QString decodeNoteBytes(const QByteArray& bytes);
QByteArray encodeNoteText(const QString& text);

// How a notes file is written: UTF-8 (with bytes that are not UTF-8 kept), or the encoding its
// byte order mark names, which is written again at its start.
enum class NoteEncoding { Utf8, Utf8Bom, Utf16LE, Utf16BE };
NoteEncoding noteEncodingOf(const QByteArray& bytes);

// The text of a whole file in its encoding, the mark left out, and back. Bytes that are no
// character in the encoding are kept as decodeNoteBytes keeps them.
QString decodeNoteFile(const QByteArray& bytes, NoteEncoding encoding);
QByteArray encodeNoteFile(const QString& text, NoteEncoding encoding);

// A file's text to the memo's text: lines end at CR LF, LF or a lone CR; a final line break
// adds no empty line. The lines are joined with "\n".
QString noteTextFromFile(const QByteArray& bytes, NoteEncoding encoding = NoteEncoding::Utf8);

// The memo's lines (separated by "\n") to a file: every line ended by CR LF; an empty memo
// writes nothing.
QByteArray noteFileFromText(const QString& text, NoteEncoding encoding = NoteEncoding::Utf8);

// Longer lines are shown in pieces of this many characters: laying out and drawing one line of
// millions of characters holds the window up for seconds, and past some 30 million pixels its
// width no longer fits the text layout's numbers.
constexpr qsizetype kMaxShownLine = 10000;

// The memo's text with every longer line cut into pieces (never inside a surrogate pair), and
// the positions of the "\n" added between the pieces, ascending.
struct ShownNoteText {
    QString text;
    QList<qsizetype> breaks;
};
ShownNoteText splitLongLines(const QString& text, qsizetype maxLine = kMaxShownLine);

// The added breaks after an edit of the shown text that replaced removed characters at position
// by added ones: a break that was removed is gone, one after the edit moves with the text.
void moveNoteBreaks(QList<qsizetype>& breaks, qsizetype position, qsizetype removed,
                    qsizetype added);

// The shown text back, the added breaks left out (a position that holds no "\n" is ignored).
QString joinLongLines(const QString& shown, const QList<qsizetype>& breaks);

} // namespace qarn
