// What a Windows bitmap file's headers promise, read without decoding its pixels.
#pragma once

#include <QByteArrayView>
#include <QSize>

#include <optional>

namespace qarn {

struct BitmapHeader {
    QSize size;           // width and height in pixels (a top-down bitmap's height made positive)
    qint64 fileBytes = 0; // the bytes the file needs to hold every pixel the headers announce
};

// The headers of a ".bmp" file ("BM", the file header, an information header of 12 bytes or
// more); nothing when the bytes are no such file.
std::optional<BitmapHeader> readBitmapHeader(QByteArrayView bytes);

} // namespace qarn
