// Windows bitmap files (".bmp"): what their headers promise, and their pixels.
#pragma once

#include <QByteArrayView>
#include <QSize>

#include <optional>
#include <vector>

namespace qarn {

struct BitmapHeader {
    QSize size;           // width and height in pixels (a top-down bitmap's height made positive)
    qint64 fileBytes = 0; // the bytes the file needs to hold every pixel the headers announce
};

// The headers of a ".bmp" file ("BM", the file header, an information header of 12 bytes or
// more); nothing when the bytes are no such file.
std::optional<BitmapHeader> readBitmapHeader(QByteArrayView bytes);

struct Bitmap {
    QSize size;
    std::vector<quint32> pixels; // 0xFFRRGGBB, row by row from the top
};

// The pixels of a bitmap of 1, 4 or 8 bits with a palette (plain or run-length coded), or of
// 16, 24 or 32 bits (plain or with bit fields). Nothing when the bytes are no such bitmap, are
// cut off before its last pixel, or hold more than maxPixels pixels. A bitmap's own alpha is
// not read: every pixel is opaque.
std::optional<Bitmap> decodeBitmap(QByteArrayView bytes, qint64 maxPixels);

} // namespace qarn
