// Metafiles written byte by byte.
#include "PictureFixtures.h"

#include <QPoint>

#include <algorithm>
#include <cstdint>

namespace qarn::test {

namespace {

// The i-th of n points of a line hatching a w x h picture: rows of 100 short zigzag steps.
QPoint hatch(int i, int n, qint64 w, qint64 h) {
    const int rows = qMax(1, n / 100);
    const qint64 row = h * (i / 100) / rows;
    return QPoint(int(w * (i % 100) / 100), int(row + (i % 2) * qMax<qint64>(1, h / rows / 2)));
}

} // namespace

QByteArray enhancedMetafile(qint64 w, qint64 h, int lines) {
    auto at = [](qint64 v) { return qint32(std::clamp<qint64>(v, INT32_MIN, INT32_MAX)); };
    Le body;
    body.u32(43)
        .u32(24)
        .i32(at(w / 10))
        .i32(at(h / 10))
        .i32(at(w * 9 / 10))
        .i32(at(h * 9 / 10)); // rectangle
    for (int i = 0; i < lines; ++i) {
        const QPoint p = hatch(i, lines, w, h);
        body.u32(54).u32(16).i32(at(p.x())).i32(at(p.y())); // line to
    }
    body.u32(14).u32(20).u32(0).u32(16).u32(20); // end
    Le head;
    const quint32 total = 88 + quint32(body.bytes.size());
    head.u32(1).u32(88);
    head.i32(0).i32(0).i32(at(w - 1)).i32(at(h - 1));                   // bounds, device units
    head.i32(0).i32(0).i32(at(w * 2645 / 100)).i32(at(h * 2645 / 100)); // frame, 0.01 mm at 96 dpi
    head.u32(0x464D4520).u32(0x10000).u32(total).u32(3 + quint32(lines)).u16(1).u16(0);
    head.u32(0).u32(0).u32(0).i32(1024).i32(768).i32(271).i32(203);
    return head.bytes + body.bytes;
}

namespace {

// The placeable header and the standard header around the records.
QByteArray placeable(qint16 w, qint16 h, quint16 objects, quint32 largest,
                     const QByteArray& records) {
    const quint32 words = (18 + quint32(records.size())) / 2;
    Le header;
    header.u16(1).u16(9).u16(0x0300).u32(words).u16(objects).u32(largest).u16(0);
    Le p;
    p.u32(0x9AC6CDD7).u16(0).u16(0).u16(0).u16(quint16(w)).u16(quint16(h)).u16(96).u32(0);
    quint16 sum = 0;
    for (int i = 0; i < 20; i += 2)
        sum ^= quint16(quint8(p.bytes[i]) | (quint8(p.bytes[i + 1]) << 8));
    p.u16(sum);
    return p.bytes + header.bytes + records;
}

} // namespace

QByteArray metafile(qint16 w, qint16 h, int lines) {
    Le records;
    records.u32(5).u16(0x020B).u16(0).u16(0);                   // window origin
    records.u32(5).u16(0x020C).u16(quint16(h)).u16(quint16(w)); // window extent
    records.u32(7).u16(0x041B).u16(quint16(h * 9 / 10)).u16(quint16(w * 9 / 10)).u16(5).u16(5);
    for (int i = 0; i < lines; ++i) { // line to: y, x
        const QPoint p = hatch(i, lines, w, h);
        records.u32(5).u16(0x0213).i16(qint16(p.y())).i16(qint16(p.x()));
    }
    records.u32(3).u16(0x0000); // end
    return placeable(w, h, 0, 7, records.bytes);
}

QByteArray metafileWithText(const QByteArray& face, quint8 charset, const QByteArray& text) {
    Le records;
    records.u32(5).u16(0x020B).u16(0).u16(0);     // window origin
    records.u32(5).u16(0x020C).u16(100).u16(200); // window extent
    // The font: height, width, escapement, orientation, weight, italic, underline, strike-out,
    // character set, precisions, quality, pitch and family, then the face name in 32 bytes.
    QByteArray name = face.left(31);
    name.resize(32, '\0');
    records.u32(28).u16(0x02FB).i16(-40).i16(0).i16(0).i16(0).i16(400);
    records.u8(0).u8(0).u8(0).u8(charset).u8(0).u8(0).u8(0).u8(0).raw(name);
    records.u32(4).u16(0x012D).u16(0); // select object 0
    QByteArray padded = text;
    if (padded.size() % 2)
        padded += '\0';
    const quint32 words = 3 + 1 + quint32(padded.size()) / 2 + 2;
    records.u32(words).u16(0x0521).u16(quint16(text.size())).raw(padded).i16(50).i16(10); // text
                                                                                          // out
    records.u32(3).u16(0x0000);                                                           // end
    return placeable(200, 100, 1, std::max<quint32>(words, 28), records.bytes);
}

} // namespace qarn::test
