// Lossless bytes <-> text for file names.
#include "core/paths/PathBytes.h"

namespace qarn {

namespace {

// Only bytes 0x80..0xFF are ever escaped, since ASCII is always valid. They land in
// U+DC80..U+DCFF, the range `isEscapedByte` tests.
constexpr char16_t kEscapeBase = 0xDC00;

bool isEscapedByte(char16_t c) {
    return c >= 0xDC80 && c <= 0xDCFF;
}

// Length of the valid UTF-8 sequence starting at i, or 0.
int validSequence(const unsigned char* s, qsizetype i, qsizetype n) {
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int len = 0;
    char32_t cp = 0;
    // C0 and C1 only start overlong forms, so two-byte sequences need no later overlong check.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off at the end is invalid, so its lead byte is escaped.
    if (i + len > n)
        return 0;
    for (int k = 1; k < len; ++k) {
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not valid UTF-8.
    if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

} // namespace

QString pathFromBytes(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < n) {
        // Valid bytes are not copied one by one: the run from `runStart` is converted in one go
        // when an invalid byte or the end is reached.
        const int len = validSequence(s, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        // Example: 'a' E9 'b' gives "a", U+DCE9, "b".
        out += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
        out += QChar(char16_t(kEscapeBase + s[i]));
        runStart = ++i;
    }
    out += QString::fromUtf8(bytes.sliced(runStart, n - runStart));
    return out;
}

QByteArray pathToBytes(QStringView path) {
    QByteArray out;
    out.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t c = path[i].unicode();
        // A lone low surrogate only: a high one before it makes a real character.
        if (!isEscapedByte(c) || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        out += path.sliced(runStart, i - runStart).toUtf8();
        // The difference is 0x80..0xFF, the original byte.
        out += char(c - kEscapeBase);
        runStart = i + 1;
    }
    out += path.sliced(runStart).toUtf8();
    return out;
}

QString displayablePath(QStringView path) {
    QString out = path.toString();
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isEscapedByte(out[i].unicode()) && !(i > 0 && out[i - 1].isHighSurrogate()))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

} // namespace qarn
