// Metafiles written byte by byte for the picture tests, the benchmarks and the fuzz seeds.
#pragma once

#include <QByteArray>

namespace qarn::test {

// Little-endian record writer.
class Le {
public:
    Le& u8(quint8 v) { return put(v, 1); }
    Le& u16(quint16 v) { return put(v, 2); }
    Le& i16(qint16 v) { return put(quint16(v), 2); }
    Le& u32(quint32 v) { return put(v, 4); }
    Le& i32(qint32 v) { return put(quint32(v), 4); }
    Le& raw(const QByteArray& b) {
        bytes += b;
        return *this;
    }
    QByteArray bytes;

private:
    Le& put(quint32 v, int n) {
        for (int i = 0; i < n; ++i)
            bytes += char((v >> (8 * i)) & 0xFF);
        return *this;
    }
};

// An enhanced metafile: a header for a w x h picture, one rectangle, then lines LineTo records
// hatching it in rows of short steps, and the end record.
QByteArray enhancedMetafile(qint64 w, qint64 h, int lines = 0);

// A placeable metafile: a w x h picture at 96 units an inch, one rectangle, then lines LineTo
// records, and the end record.
QByteArray metafile(qint16 w, qint16 h, int lines = 0);

// A placeable 200 x 100 metafile that writes text (8-bit bytes, as the format holds them) in the
// named font with the given character set (2: the symbol set).
QByteArray metafileWithText(const QByteArray& face, quint8 charset, const QByteArray& text);

} // namespace qarn::test
