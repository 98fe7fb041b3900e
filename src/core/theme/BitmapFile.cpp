// The sizes a bitmap's file header and information header give.
#include "core/theme/BitmapFile.h"

#include <QtEndian>

#include <cstdlib>
#include <limits>

namespace qarn {

namespace {

quint32 u32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}
quint16 u16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}

constexpr qsizetype kFileHeader = 14;

} // namespace

std::optional<BitmapHeader> readBitmapHeader(QByteArrayView bytes) {
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    const quint32 pixelsAt = u32(bytes, 10);
    const quint32 infoSize = u32(bytes, kFileHeader);
    qint64 width = 0, height = 0;
    quint32 bitsPerPixel = 0, compression = 0, imageBytes = 0;
    if (infoSize == 12) {
        // The OS/2 header: 16-bit sizes, never compressed.
        width = u16(bytes, kFileHeader + 4);
        height = u16(bytes, kFileHeader + 6);
        bitsPerPixel = u16(bytes, kFileHeader + 10);
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 40) {
        width = qint32(u32(bytes, kFileHeader + 4));
        height = std::abs(qint64(qint32(u32(bytes, kFileHeader + 8))));
        bitsPerPixel = u16(bytes, kFileHeader + 14);
        compression = u32(bytes, kFileHeader + 16);
        imageBytes = u32(bytes, kFileHeader + 20);
    } else {
        return std::nullopt;
    }
    if (width <= 0 || height <= 0 || bitsPerPixel == 0 || bitsPerPixel > 32)
        return std::nullopt;
    BitmapHeader header;
    constexpr qint64 most = std::numeric_limits<int>::max();
    header.size = QSize(int(qMin(width, most)), int(qMin(height, most)));
    // Uncompressed rows (plain, or with bit fields) are padded to four bytes; compressed pixels
    // take what the header says they take.
    const bool rows = compression == 0 || compression == 3 || compression == 6;
    const qint64 stride = (width * bitsPerPixel + 31) / 32 * 4;
    header.fileBytes = qint64(pixelsAt) + (rows ? stride * height : qint64(imageBytes));
    return header;
}

} // namespace qarn
