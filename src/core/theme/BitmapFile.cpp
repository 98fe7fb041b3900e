// Reading a Windows bitmap's headers and pixels.
#include "core/theme/BitmapFile.h"

#include <QtEndian>

#include <bit>
#include <cstdlib>

namespace qarn {

namespace {

// The info header follows the 14-byte file header, so info-header fields are read at kFileHeader
// plus their offset.
constexpr qsizetype kFileHeader = 14;

enum Compression : quint32 {
    kPlain = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

// Everything the headers say that the pixels need.
struct Layout {
    qint64 width = 0;
    qint64 height = 0;
    bool topDown = false;
    quint32 bits = 0;
    quint32 compression = kPlain;
    // Offset of the pixel data from the start of the file, as the file header gives it.
    quint32 pixelsAt = 0;
    quint32 imageBytes = 0;
    qsizetype paletteAt = 0;
    int paletteEntryBytes = 4;
    qint64 paletteSize = 0;
    quint32 masks[3] = {0, 0, 0}; // red, green, blue
};

quint32 u32(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint32>(b.data() + at);
}
quint16 u16(QByteArrayView b, qsizetype at) {
    return qFromLittleEndian<quint16>(b.data() + at);
}

std::optional<Layout> readLayout(QByteArrayView bytes) {
    // 26 bytes hold the file header and the 12-byte header, so every read before the 40-byte size
    // check stays inside the data.
    if (bytes.size() < kFileHeader + 12 || bytes[0] != 'B' || bytes[1] != 'M')
        return std::nullopt;
    Layout l;
    l.pixelsAt = u32(bytes, 10);
    const quint32 infoSize = u32(bytes, kFileHeader);
    quint32 colours = 0;
    if (infoSize == 12) {
        // The OS/2 header: 16-bit sizes, a palette of three-byte entries, never compressed.
        l.width = u16(bytes, kFileHeader + 4);
        l.height = u16(bytes, kFileHeader + 6);
        l.bits = u16(bytes, kFileHeader + 10);
        l.paletteEntryBytes = 3;
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 40) {
        // Width is read signed, so a negative width fails the side check below.
        l.width = qint32(u32(bytes, kFileHeader + 4));
        const qint32 height = qint32(u32(bytes, kFileHeader + 8));
        // A negative height means rows run top to bottom; its magnitude is taken in 64 bits so
        // INT_MIN does not overflow.
        l.topDown = height < 0;
        l.height = std::abs(qint64(height));
        l.bits = u16(bytes, kFileHeader + 14);
        l.compression = u32(bytes, kFileHeader + 16);
        l.imageBytes = u32(bytes, kFileHeader + 20);
        colours = u32(bytes, kFileHeader + 32);
    } else {
        return std::nullopt;
    }
    // Past 2^24 pixels a side no bitmap is real, and the sizes' products would not fit.
    constexpr qint64 kMaxSide = qint64(1) << 24;
    if (l.width <= 0 || l.height <= 0 || l.width > kMaxSide || l.height > kMaxSide)
        return std::nullopt;
    switch (l.bits) {
    case 1:
    case 4:
    case 8:
        if (!(l.compression == kPlain || (l.compression == kRle8 && l.bits == 8) ||
              (l.compression == kRle4 && l.bits == 4)))
            return std::nullopt;
        // A zero count means the full palette for the depth, 256 entries for 8 bits.
        l.paletteSize = colours ? qint64(colours) : qint64(1) << l.bits;
        break;
    case 16:
    case 24:
    case 32:
        if (!(l.compression == kPlain ||
              (l.bits != 24 && (l.compression == kBitFields || l.compression == kAlphaBitFields))))
            return std::nullopt;
        break;
    default:
        return std::nullopt;
    }
    l.paletteAt = kFileHeader + infoSize;
    if (l.compression == kBitFields || l.compression == kAlphaBitFields) {
        // The masks follow a 40-byte header; larger headers hold them at the same place.
        if (bytes.size() < kFileHeader + 52)
            return std::nullopt;
        for (int i = 0; i < 3; ++i)
            l.masks[i] = u32(bytes, kFileHeader + 40 + 4 * i);
        if (infoSize == 40)
            l.paletteAt += l.compression == kAlphaBitFields ? 16 : 12;
    } else if (l.bits == 16) {
        // Without masks, 16 bits are read as 5-5-5 and 32 bits as 8-8-8, the top bits ignored.
        l.masks[0] = 0x7C00;
        l.masks[1] = 0x03E0;
        l.masks[2] = 0x001F;
    } else if (l.bits == 32) {
        l.masks[0] = 0xFF0000;
        l.masks[1] = 0x00FF00;
        l.masks[2] = 0x0000FF;
    }
    // A palette never reaches into the pixels: writers that leave the count out store only the
    // entries used.
    if (l.paletteSize && l.pixelsAt > l.paletteAt)
        l.paletteSize =
            qMin(l.paletteSize, (qint64(l.pixelsAt) - l.paletteAt) / l.paletteEntryBytes);
    return l;
}

qint64 stride(const Layout& l) {
    // Rows are padded to whole 4-byte words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 *
    // 4 = 32 bytes.
    return (l.width * l.bits + 31) / 32 * 4;
}

bool runLengthCoded(const Layout& l) {
    return l.compression == kRle8 || l.compression == kRle4;
}

// A masked field scaled to 0..255.
quint32 channel(quint32 value, quint32 mask) {
    if (!mask)
        return 0;
    const int shift = std::countr_zero(mask);
    const quint64 top = mask >> shift;
    // Mask 0x7C00 has shift 10 and top 31, so a field of 31 gives 255 and 16 gives 16 * 255 / 31 =
    // 131.
    return quint32(((value & mask) >> shift) * 255 / top);
}

} // namespace

std::optional<BitmapHeader> readBitmapHeader(QByteArrayView bytes) {
    const std::optional<Layout> l = readLayout(bytes);
    if (!l)
        return std::nullopt;
    BitmapHeader header;
    header.size = QSize(int(l->width), int(l->height));
    header.fileBytes =
        qint64(l->pixelsAt) + (runLengthCoded(*l) ? qint64(l->imageBytes) : stride(*l) * l->height);
    return header;
}

std::optional<Bitmap> decodeBitmap(QByteArrayView bytes, qint64 maxPixels) {
    const std::optional<Layout> found = readLayout(bytes);
    // Both sides are below 2^24, so the product fits in qint64 and is checked before any pixel
    // memory is allocated.
    if (!found || found->width * found->height > maxPixels)
        return std::nullopt;
    const Layout& l = *found;
    const int w = int(l.width), h = int(l.height);

    std::vector<quint32> palette;
    if (l.paletteSize) {
        if (l.paletteAt + l.paletteSize * l.paletteEntryBytes > bytes.size())
            return std::nullopt;
        for (qint64 i = 0; i < l.paletteSize; ++i) {
            const auto* e = reinterpret_cast<const uchar*>(bytes.data()) + l.paletteAt +
                            i * l.paletteEntryBytes;
            // Entries are stored blue, green, red; alpha is set to opaque.
            palette.push_back(0xFF000000u | quint32(e[2]) << 16 | quint32(e[1]) << 8 | e[0]);
        }
    }
    auto fromPalette = [&palette](quint32 index) {
        // An index past the palette gives opaque black instead of reading outside it.
        return index < palette.size() ? palette[index] : 0xFF000000u;
    };

    Bitmap bitmap;
    bitmap.size = QSize(w, h);
    // Pixels the run-length data never reaches, through a delta or an early end, keep palette
    // entry 0.
    bitmap.pixels.assign(size_t(w) * size_t(h), fromPalette(0));
    // Rows are stored from the bottom unless the height was negative.
    auto rowAt = [&](int stored) { return l.topDown ? stored : h - 1 - stored; };

    if (runLengthCoded(l)) {
        const auto* data = reinterpret_cast<const uchar*>(bytes.data());
        qsizetype at = l.pixelsAt;
        const qsizetype end = bytes.size();
        int x = 0, y = 0;
        // Pixels past the row's end or below the last row are dropped, but x still advances.
        auto put = [&](quint32 index) {
            if (x < w && y < h)
                bitmap.pixels[size_t(rowAt(y)) * size_t(w) + size_t(x)] = fromPalette(index);
            ++x;
        };
        const bool four = l.compression == kRle4;
        while (true) {
            if (at + 2 > end)
                return std::nullopt; // cut off before its end mark
            const int count = data[at], value = data[at + 1];
            at += 2;
            if (count > 0) {
                for (int i = 0; i < count; ++i)
                    put(four ? (i % 2 ? value & 0x0F : value >> 4) : value);
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                if (at + 2 > end)
                    return std::nullopt;
                x += data[at];
                y += data[at + 1];
                at += 2;
            } else {
                // value pixels stored as they are, padded to a whole number of 16-bit words.
                const qsizetype stored = four ? (value + 1) / 2 : value;
                if (at + stored > end)
                    return std::nullopt;
                for (int i = 0; i < value; ++i)
                    put(four ? (i % 2 ? data[at + i / 2] & 0x0F : data[at + i / 2] >> 4)
                             : data[at + i]);
                // Absolute data is padded to 16 bits: 3 stored bytes advance at by 4.
                at += (stored + 1) / 2 * 2;
            }
            // Decoding also stops once y passes the last row, even without an end mark.
            if (y >= h)
                break;
        }
        return bitmap;
    }

    const qint64 rowBytes = stride(l);
    if (qint64(l.pixelsAt) + rowBytes * h > bytes.size())
        return std::nullopt;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uchar*>(bytes.data()) + l.pixelsAt + rowBytes * y;
        quint32* out = bitmap.pixels.data() + size_t(rowAt(y)) * size_t(w);
        for (int x = 0; x < w; ++x) {
            switch (l.bits) {
            case 1:
                // The highest bit is the leftmost pixel; in 4-bit rows the high nibble comes
                // first.
                out[x] = fromPalette((row[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                out[x] = fromPalette(x % 2 ? row[x / 2] & 0x0F : row[x / 2] >> 4);
                break;
            case 8:
                out[x] = fromPalette(row[x]);
                break;
            case 24:
                out[x] = 0xFF000000u | quint32(row[3 * x + 2]) << 16 |
                         quint32(row[3 * x + 1]) << 8 | row[3 * x];
                break;
            default: {
                // 16- and 32-bit pixels are split by the masks; any alpha bits are ignored and the
                // result is opaque.
                const quint32 v = l.bits == 16 ? quint32(qFromLittleEndian<quint16>(row + 2 * x))
                                               : qFromLittleEndian<quint32>(row + 4 * x);
                out[x] = 0xFF000000u | channel(v, l.masks[0]) << 16 | channel(v, l.masks[1]) << 8 |
                         channel(v, l.masks[2]);
                break;
            }
            }
        }
    }
    return bitmap;
}

} // namespace qarn
