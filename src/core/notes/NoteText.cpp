// Notes files as text.
#include "core/notes/NoteText.h"

namespace qarn {

namespace {

// Each byte value b maps to U+F700 + b, so the escapes fill U+F700..U+F7FF.
constexpr char16_t kEscapeBase = 0xF700;

bool needsEscape(char32_t c) {
    // The block itself is escaped too, so a real U+F741 in the file (EF 9D 81) becomes U+F7EF
    // U+F79D U+F781. Encoding then writes the same three bytes, and no escape character is ever
    // mistaken for file text.
    return c == 0 || c == 0x2028 || c == 0x2029 || (c >= kEscapeBase && c <= kEscapeBase + 0xFF);
}

// Length of the valid UTF-8 sequence at i and its code point; 0 when the bytes there are not one.
int validSequence(const QByteArray& b, qsizetype i, char32_t* out) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(b[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        *out = lead;
        return 1;
    }
    int length = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    // C0 and C1 would only start overlong two-byte forms, and leads from F5 up would pass
    // U+10FFFF, so neither begins a sequence.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the data counts as invalid, so its bytes are escaped one at
    // a time.
    if (i + length > b.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // `minimum` rejects overlong forms, e.g. E0 80 80 builds 0 < 0x800. Surrogate code points are
    // not valid UTF-8 either.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    *out = c;
    return length;
}

} // namespace

QString decodeNoteBytes(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t c = 0;
        const int length = validSequence(bytes, i, &c);
        if (length == 0 || needsEscape(c)) {
            // An invalid spot escapes only its first byte and decoding resumes at the next one, so
            // a valid character after a stray byte is still read. A valid character that needs
            // escaping gives all of its bytes.
            const int count = length == 0 ? 1 : length;
            for (int k = 0; k < count; ++k)
                text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i + k])));
            i += count;
            continue;
        }
        // Code points past U+FFFF need a surrogate pair in a QString; `fromUcs4` builds it.
        if (c >= 0x10000) {
            const char32_t pair[1] = {c};
            text += QString::fromUcs4(pair, 1);
        } else {
            text += QChar(char16_t(c));
        }
        i += length;
    }
    return text;
}

QByteArray encodeNoteText(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Escape characters are single units outside the surrogate range, so one unit at a time is
        // enough. The text between escapes is converted in whole runs, which keeps surrogate pairs
        // together.
        if (c >= kEscapeBase && c <= kEscapeBase + 0xFF) {
            out += QStringView(text).mid(start, i - start).toUtf8();
            // The difference is 0..0xFF, the raw byte that was escaped.
            out += char(c - kEscapeBase);
            start = i + 1;
        }
    }
    out += QStringView(text).mid(start).toUtf8();
    return out;
}

NoteEncoding noteEncodingOf(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return NoteEncoding::Utf8Bom;
    if (bytes.startsWith("\xFF\xFE"))
        return NoteEncoding::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return NoteEncoding::Utf16BE;
    // Data with no known mark, empty data included, is UTF-8.
    return NoteEncoding::Utf8;
}

namespace {

QByteArrayView byteOrderMark(NoteEncoding encoding) {
    switch (encoding) {
    case NoteEncoding::Utf8Bom:
        return "\xEF\xBB\xBF";
    case NoteEncoding::Utf16LE:
        return "\xFF\xFE";
    case NoteEncoding::Utf16BE:
        return "\xFE\xFF";
    case NoteEncoding::Utf8:
        break;
    }
    // Plain UTF-8 has no mark, so the empty view removes and writes nothing.
    return {};
}

// UTF-16 as decodeNoteBytes does UTF-8: a unit that is no character here (a lone surrogate) or
// one that must be escaped becomes its two bytes, each one escape character; so does a last odd
// byte.
QString decodeUtf16(QByteArrayView bytes, bool littleEndian) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(bytes[k]); };
    const auto unit = [&](qsizetype k) -> char16_t {
        return littleEndian ? char16_t(byte(k) | (byte(k + 1) << 8))
                            : char16_t((byte(k) << 8) | byte(k + 1));
    };
    QString text;
    text.reserve(bytes.size() / 2 + 1);
    const auto escape = [&](qsizetype k, int count) {
        for (int i = 0; i < count; ++i)
            text += QChar(char16_t(kEscapeBase + byte(k + i)));
    };
    qsizetype i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t c = unit(i);
        // `i + 3` checks that both bytes of the next unit exist. A proper pair is copied, and `i`
        // moves 4 bytes in all.
        if (QChar::isHighSurrogate(c) && i + 3 < bytes.size() &&
            QChar::isLowSurrogate(unit(i + 2))) {
            text += QChar(c);
            text += QChar(unit(i + 2));
            i += 2;
        } else if (QChar::isSurrogate(c) || needsEscape(c)) {
            escape(i, 2);
        } else {
            text += QChar(c);
        }
    }
    // An odd final byte cannot form a unit and is kept as one escape.
    if (i < bytes.size())
        escape(i, 1);
    return text;
}

QByteArray encodeUtf16(const QString& text, bool littleEndian) {
    QByteArray out;
    out.reserve(text.size() * 2);
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= kEscapeBase && c <= kEscapeBase + 0xFF) {
            // One raw byte per escape; two escapes restore a unit in its original order.
            out += char(c - kEscapeBase);
        } else if (littleEndian) {
            out += char(c & 0xFF);
            out += char(c >> 8);
        } else {
            out += char(c >> 8);
            out += char(c & 0xFF);
        }
    }
    return out;
}

} // namespace

QString decodeNoteFile(const QByteArray& bytes, NoteEncoding encoding) {
    // The mark's length is cut off without checking the bytes, so the encoding should be
    // `noteEncodingOf` of these same bytes.
    const QByteArrayView body = QByteArrayView(bytes).sliced(byteOrderMark(encoding).size());
    switch (encoding) {
    case NoteEncoding::Utf16LE:
    case NoteEncoding::Utf16BE:
        return decodeUtf16(body, encoding == NoteEncoding::Utf16LE);
    case NoteEncoding::Utf8:
    case NoteEncoding::Utf8Bom:
        break;
    }
    return decodeNoteBytes(body.toByteArray());
}

QByteArray encodeNoteFile(const QString& text, NoteEncoding encoding) {
    QByteArray out = byteOrderMark(encoding).toByteArray();
    switch (encoding) {
    case NoteEncoding::Utf16LE:
    case NoteEncoding::Utf16BE:
        return out + encodeUtf16(text, encoding == NoteEncoding::Utf16LE);
    case NoteEncoding::Utf8:
    case NoteEncoding::Utf8Bom:
        break;
    }
    return out + encodeNoteText(text);
}

QString noteTextFromFile(const QByteArray& bytes, NoteEncoding encoding) {
    QString text = decodeNoteFile(bytes, encoding);
    // CR LF is replaced first; otherwise each would become two line breaks once lone CRs are
    // handled.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    // Only one final break is dropped: "a\n\n" gives "a\n", the lines "a" and "".
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QByteArray noteFileFromText(const QString& text, NoteEncoding encoding) {
    // Nothing at all, so no byte order mark is written for an empty memo either.
    if (text.isEmpty())
        return {};
    QString lines = text;
    lines.replace(u'\n', QLatin1String("\r\n"));
    // The last line gets its CR LF too: "a\nb" writes "a\r\nb\r\n", and `noteTextFromFile` drops
    // that final break to give "a\nb" back.
    lines += QLatin1String("\r\n");
    return encodeNoteFile(lines, encoding);
}

ShownNoteText splitLongLines(const QString& text, qsizetype maxLine) {
    ShownNoteText shown;
    // With `maxLine` 1, stepping back from a surrogate pair would give an empty piece and the loop
    // would never advance, so the text is left whole with no breaks.
    if (maxLine < 2) {
        shown.text = text;
        return shown;
    }
    shown.text.reserve(text.size() + text.size() / maxLine + 1);
    qsizetype lineStart = 0;
    // `i` also reaches `text.size()`, so the last line, with no "\n" after it, is handled.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != u'\n')
            continue;
        qsizetype at = lineStart;
        // Only lines longer than `maxLine` are cut. Example: `maxLine` 4 and "abcdefghij" give
        // "abcd\nefgh\nij" with breaks at 4 and 9.
        while (i - at > maxLine) {
            qsizetype end = at + maxLine;
            // Here `end` < `i` <= size, so `text[end]` exists. A pair split at the cut is moved
            // whole into the next piece.
            if (text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
                --end;
            shown.text += QStringView(text).sliced(at, end - at);
            // The break's position in the shown text, taken before its "\n" is added. The text
            // only grows, so the list stays ascending.
            shown.breaks.append(shown.text.size());
            shown.text += u'\n';
            at = end;
        }
        shown.text += QStringView(text).sliced(at, i - at);
        if (i < text.size())
            shown.text += u'\n';
        lineStart = i + 1;
    }
    return shown;
}

void moveNoteBreaks(QList<qsizetype>& breaks, qsizetype position, qsizetype removed,
                    qsizetype added) {
    qsizetype kept = 0;
    for (const qsizetype at : breaks) {
        // Filters in place. Breaks in [position, position+removed) were deleted by the edit; later
        // ones shift. Example: breaks {4, 9}, and at 2 one character removed and three added give
        // {6, 11}.
        if (at < position)
            breaks[kept++] = at;
        else if (at >= position + removed)
            breaks[kept++] = at - removed + added;
    }
    breaks.resize(kept);
}

QString joinLongLines(const QString& shown, const QList<qsizetype>& breaks) {
    QString text;
    text.reserve(shown.size());
    qsizetype from = 0;
    for (const qsizetype at : breaks) {
        // Skips a position that is out of order, past the end or no longer on a "\n"; every other
        // "\n" in the text is kept.
        if (at < from || at >= shown.size() || shown[at] != u'\n')
            continue;
        text += QStringView(shown).sliced(from, at - from);
        from = at + 1;
    }
    text += QStringView(shown).sliced(from);
    return text;
}

} // namespace qarn
