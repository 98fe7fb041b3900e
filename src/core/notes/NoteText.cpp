// Notes files as text.
#include "core/notes/NoteText.h"

namespace qarn {

namespace {

constexpr char16_t kEscapeBase = 0xF700;

bool needsEscape(char32_t c) {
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
    if (i + length > b.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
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
            const int count = length == 0 ? 1 : length;
            for (int k = 0; k < count; ++k)
                text += QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i + k])));
            i += count;
            continue;
        }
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
        if (c >= kEscapeBase && c <= kEscapeBase + 0xFF) {
            out += QStringView(text).mid(start, i - start).toUtf8();
            out += char(c - kEscapeBase);
            start = i + 1;
        }
    }
    out += QStringView(text).mid(start).toUtf8();
    return out;
}

QString noteTextFromFile(const QByteArray& bytes) {
    QString text = decodeNoteBytes(bytes);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

QByteArray noteFileFromText(const QString& text) {
    if (text.isEmpty())
        return {};
    QString lines = text;
    lines.replace(u'\n', QLatin1String("\r\n"));
    lines += QLatin1String("\r\n");
    return encodeNoteText(lines);
}

} // namespace qarn
