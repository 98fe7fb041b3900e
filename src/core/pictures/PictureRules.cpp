// The picture viewer's rules without a window.
#include "core/pictures/PictureRules.h"

#include <cmath>

namespace qarn {

QString pictureExtensionOf(const QString& fileName) {
    // lastIndexOf gives -1 when there is no slash, so the name then starts at 0. A dot in a folder
    // name is never taken: "a.b/c" has no extension, and "c." has an empty one.
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

PictureKind pictureKindOf(const QString& fileName) {
    // Compared in lower case, so "PIC.JPG" and "x.Jpeg" are both JPEG.
    const QString ext = pictureExtensionOf(fileName).toLower();
    if (ext == u"bmp")
        return PictureKind::Bitmap;
    if (ext == u"ico")
        return PictureKind::Icon;
    if (ext == u"jpg" || ext == u"jpeg")
        return PictureKind::Jpeg;
    if (ext == u"emf")
        return PictureKind::EnhancedMetafile;
    if (ext == u"wmf")
        return PictureKind::Metafile;
    return PictureKind::Unknown;
}

QString pictureNotValidMessage(PictureKind kind) {
    // Both metafile kinds share one message. Unknown falls out of the switch and gives an empty
    // string.
    switch (kind) {
    case PictureKind::Bitmap:
        return QString::fromLatin1(picmsg::kBitmapNotValid);
    case PictureKind::Icon:
        return QString::fromLatin1(picmsg::kIconNotValid);
    case PictureKind::Jpeg:
        return QString::fromLatin1(picmsg::kJpegNotValid);
    case PictureKind::EnhancedMetafile:
    case PictureKind::Metafile:
        return QString::fromLatin1(picmsg::kMetafileNotValid);
    case PictureKind::Unknown:
        break;
    }
    return {};
}

bool bitmapDataComplete(const QByteArray& bytes) {
    // Little-endian 32-bit read; -1 marks a field that lies past the end of the data, so a short
    // header fails the checks below.
    auto u32 = [&](qsizetype at) -> qint64 {
        if (at + 4 > bytes.size())
            return -1;
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    // Little-endian 16-bit read with the same -1 for a field past the end.
    auto u16 = [&](qsizetype at) -> qint64 {
        if (at + 2 > bytes.size())
            return -1;
        return static_cast<unsigned char>(bytes[at]) |
               (static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // Data without the "BM" signature cannot be judged here, so it passes.
    if (!bytes.startsWith("BM"))
        return true;
    const qint64 offset = u32(10);
    const qint64 infoSize = u32(14);
    if (offset < 0 || infoSize < 0)
        return false;
    qint64 width = 0;
    qint64 height = 0;
    qint64 bits = 0;
    qint64 compression = 0;
    // A 12-byte info header has 16-bit width and height at 18 and 20 and no compression field.
    // Larger headers hold signed 32-bit width and height, where a negative height stands for rows
    // stored top-down.
    if (infoSize == 12) {
        width = u16(18);
        height = u16(20);
        bits = u16(24);
    } else {
        width = qint32(u32(18));
        height = qint32(u32(22));
        bits = u16(28);
        compression = u32(30);
    }
    // A bit count of 0, or fields cut off by a short header (-1), mean the header cannot be
    // trusted.
    if (bits <= 0 || compression < 0)
        return false;
    // Run-length and embedded formats have no fixed size to check.
    if (compression != 0 && compression != 3)
        return true;
    // Each row is padded to whole 4-byte words. For example, width 3 at 24 bits gives (72 + 31) /
    // 32 * 4 = 12 bytes.
    const qint64 rowBytes = (qAbs(width) * bits + 31) / 32 * 4;
    // Divided, not multiplied: a header's width and height can make a product beyond 64 bits.
    if (offset > bytes.size())
        return false;
    const qint64 rows = qAbs(height);
    // For example, 2 rows of 12 bytes with pixels at offset 54 need 78 bytes: a 78-byte file gives
    // 24 / 2 = 12 and passes, and a 77-byte file gives 11 and fails. No rows is complete.
    return rows == 0 || rowBytes <= (bytes.size() - offset) / rows;
}

bool metafileRecordsFit(const QByteArray& bytes) {
    // Unlike the bitmap reads, this does no bounds check; the size test below keeps offset header
    // + 12 inside the data.
    auto u32 = [&](qsizetype at) -> qint64 {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    // A file that starts with these four bytes carries a 22-byte placeable header before the
    // standard one.
    const qsizetype header = bytes.startsWith("\xD7\xCD\xC6\x9A") ? 22 : 0;
    // Type, header size, version, size, objects, then the largest record in 16-bit words.
    if (bytes.size() < header + 18)
        return false;
    // The largest record is counted in 16-bit words, hence the doubling. For example, 1000 words
    // need 2000 bytes after the placeable header. The 32-bit value doubled still fits in qint64.
    return u32(header + 12) * 2 <= bytes.size() - header;
}

qint64 metafileRecordCount(const QByteArray& bytes, bool enhanced) {
    auto u32 = [&](qsizetype at) -> quint32 {
        quint32 v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
        return v;
    };
    qint64 count = 0;
    if (enhanced) {
        // Type and size in bytes; the end record is type 14.
        for (qsizetype at = 0; at + 8 <= bytes.size();) {
            // An enhanced record is rejected when it is shorter than its own 8-byte type and size,
            // not a multiple of 4, or longer than what is left. Rejection ends the count without
            // counting that record.
            const quint32 size = u32(at + 4);
            if (size < 8 || size % 4 != 0 || size > quint32(bytes.size() - at))
                break;
            ++count;
            // The end record is counted before the loop stops.
            if (u32(at) == 14)
                break;
            at += size;
        }
        return count;
    }
    // Size in 16-bit words and function, after the placeable and the standard header; the end
    // record is function 0.
    const qsizetype header = bytes.startsWith("\xD7\xCD\xC6\x9A") ? 22 : 0;
    // The reads need 6 bytes: a 32-bit size and a 16-bit function.
    for (qsizetype at = header + 18; at + 6 <= bytes.size();) {
        const quint32 words = u32(at);
        // At least 3 words hold the size and function, and the upper bound keeps the step below
        // inside the data.
        if (words < 3 || words > quint32((bytes.size() - at) / 2))
            break;
        ++count;
        // A zero function is the end record, counted before stopping.
        if (static_cast<unsigned char>(bytes[at + 4]) == 0 &&
            static_cast<unsigned char>(bytes[at + 5]) == 0)
            break;
        at += qsizetype(words) * 2;
    }
    return count;
}

QSize scaledPictureSize(QSize picture, QSize area) {
    const double w = picture.width();
    const double h = picture.height();
    const double W = area.width();
    const double H = area.height();
    // A zero or negative side on either size gives 0 x 0, which also keeps the divisions below
    // away from zero.
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {0, 0};
    const double ratio = w / h;
    auto truncated = [](double v) { return static_cast<int>(std::trunc(v)); };
    // A wide picture fills the width first and falls back to the height when too tall. For
    // example, 400 x 300 in 100 x 100 gives 100 x trunc(75) = 100 x 75. A tall or square picture
    // fills the height first.
    if (w > h) {
        int width = truncated(W);
        int height = truncated(W / ratio);
        if (height > H) {
            height = truncated(H);
            width = truncated(H * ratio);
        }
        return {width, height};
    }
    int height = truncated(H);
    int width = truncated(H * ratio);
    // For example, 300 x 400 in 50 x 100 fills the height at 75 wide, too wide, so it becomes 50 x
    // trunc(66.67) = 50 x 66.
    if (width > W) {
        width = truncated(W);
        height = truncated(W / ratio);
    }
    return {width, height};
}

} // namespace qarn
