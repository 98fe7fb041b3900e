// Reading a picture file for the viewer.
#include "ui/accessories/pictures/PictureLoader.h"

#include "core/language/Bilingual.h"
#include "core/pictures/MetafileSvg.h"
#include "platform/Files.h"
#include "platform/Isolated.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <emf2svg.h>
#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace qarn {

namespace {

// Larger files are refused before reading; a picture this size is far beyond what the viewer
// could decode anyway (Qt's readers refuse images above their allocation limit).
constexpr qint64 kMaxPictureFileBytes = 512LL << 20;

[[noreturn]] void fail(const QString& message) {
    throw PictureError(message.toStdString());
}

// The most a picture's pixels may take: Qt's readers refuse more (their allocation limit).
constexpr qint64 kMaxPictureBytes = 128LL << 20;

qint64 pixelBytes(qint64 width, qint64 height) {
    return width * height * 4;
}

// The image, and the picture's own size; a photo whose pixels would not fit the bound is decoded
// smaller by the JPEG decoder itself (by half, a quarter or an eighth), and one that would not
// fit even at an eighth is refused as too large.
QImage readImage(const QByteArray& bytes, const char* format, QSize* ownSize) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The kind comes from the extension: content of another format is not valid.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (qstrcmp(format, "jpeg") == 0 && !size.isEmpty() &&
        pixelBytes(size.width(), size.height()) > kMaxPictureBytes) {
        int shift = 1;
        auto part = [&](int side) { return (qint64(side) + (1 << shift) - 1) >> shift; };
        while (shift <= 3 && pixelBytes(part(size.width()), part(size.height())) > kMaxPictureBytes)
            ++shift;
        if (shift > 3)
            throw PictureTooLarge(QString::fromUtf8(msg::kPictureTooLarge.en).toStdString());
        reader.setScaledSize(
            QSize(qMax(1, size.width() >> shift), qMax(1, size.height() >> shift)));
    }
    QImage image = reader.read();
    *ownSize = image.isNull() ? QSize() : size.isEmpty() ? image.size() : size;
    // A file's pixels may name colours past its own colour table; Qt reads past the table
    // when it draws them. The missing entries are black.
    const int needed = image.format() == QImage::Format_Indexed8 ? 256 : image.depth() == 1 ? 2 : 0;
    if (image.colorCount() < needed) {
        QList<QRgb> table = image.colorTable();
        while (table.size() < needed)
            table.append(qRgb(0, 0, 0));
        image.setColorTable(table);
    }
    return image;
}

// The metafile libraries trust what a file's records say; a damaged or a huge file can crash
// them, keep them busy or make them take gigabytes. They run in a copy of the process with
// bounds on the records, the time and the memory, and the copy turns the picture into pixels
// once: the viewer then scales those, and keeps nothing of the conversion. Past a bound, the
// file is not valid.
constexpr qint64 kMaxMetafileRecords = 100000;
// A sanitized build runs several times slower; its bound is raised so a file the product reads in
// time is not refused there.
#ifndef QARN_METAFILE_TIMEOUT_MS
#define QARN_METAFILE_TIMEOUT_MS 5000
#endif
constexpr int kMetafileTimeoutMs = QARN_METAFILE_TIMEOUT_MS;
constexpr qint64 kMetafileMemoryBytes = 1LL << 30;
// The pixels are made at this size along the longer side, enlarged or reduced: a full screen's
// worth, drawn smaller by the viewer's scaling. The fuzz build draws smaller, so a run goes to
// reading files rather than to painting.
#ifndef QARN_METAFILE_PIXELS_SIDE
#define QARN_METAFILE_PIXELS_SIDE 2048
#endif
constexpr int kMetafilePixelsSide = QARN_METAFILE_PIXELS_SIDE;

QByteArray emfToSvg(const QByteArray& bytes) {
    // The library reads from a writable buffer of its own.
    QByteArray input = bytes;
    generatorOptions options{};
    options.nameSpace = nullptr;
    options.verbose = false;
    options.emfplus = true;
    options.svgDelimiter = true;
    char* out = nullptr;
    size_t length = 0;
    const int ok = emf2svg(input.data(), size_t(input.size()), &out, &length, &options);
    QByteArray svg;
    if (ok && out)
        svg = QByteArray(out, qsizetype(length));
    std::free(out);
    return svg;
}

// The library's own memory stream grows by small steps through realloc; under a sanitizer's
// allocator every step copies all written so far, seconds for a large drawing. This one grows
// as QByteArray does.
int appendToSvg(char* text, void* context) {
    // An exception must not unwind through the library's C frames.
    try {
        static_cast<QByteArray*>(context)->append(text);
    } catch (...) {
        return EOF;
    }
    return 0;
}

int restartSvg(void* context) {
    static_cast<QByteArray*>(context)->clear();
    return 0;
}

QByteArray wmfToSvg(const QByteArray& bytes) {
    wmfAPI* api = nullptr;
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    // Quiet: the viewer reports a bad file with its own message.
    const unsigned long flags =
        WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&api, flags, &options) != wmf_E_None) {
        if (api)
            wmf_api_destroy(api);
        return {};
    }
    QByteArray input = bytes;
    QByteArray svg;
    if (wmf_mem_open(api, reinterpret_cast<unsigned char*>(input.data()), long(input.size())) ==
        wmf_E_None) {
        wmfD_Rect bbox{};
        unsigned int width = 0;
        unsigned int height = 0;
        if (wmf_scan(api, 0, &bbox) == wmf_E_None &&
            wmf_display_size(api, &width, &height, 72, 72) == wmf_E_None && width > 0 &&
            height > 0) {
            QByteArray written;
            wmfStream stream{&written, appendToSvg, restartSvg};
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = &stream;
            device->bbox = bbox;
            device->width = width;
            device->height = height;
            if (wmf_play(api, 0, &bbox) == wmf_E_None && !written.isEmpty())
                svg = readableMetafileSvg(written);
            device->out = nullptr;
        }
        wmf_mem_close(api);
    }
    // Frees everything the library allocated for this metafile.
    wmf_api_destroy(api);
    return svg;
}

// What the copy sends back: the picture's own size, the size of its pixels, then the pixels
// (premultiplied ARGB, rows without padding).
struct PixelsHeader {
    qint32 width, height, pixelsWidth, pixelsHeight;
};

QByteArray pixelsFromSvg(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size().toSize();
    const QSize drawn = scaledPictureSize(size, QSize(kMetafilePixelsSide, kMetafilePixelsSide));
    if (drawn.isEmpty())
        return {};
    QImage image(drawn, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
        renderer.render(&painter, QRectF(image.rect()));
    }
    const PixelsHeader header{size.width(), size.height(), drawn.width(), drawn.height()};
    QByteArray out;
    out.reserve(qsizetype(sizeof header) + qsizetype(drawn.width()) * drawn.height() * 4);
    out.append(reinterpret_cast<const char*>(&header), sizeof header);
    for (int y = 0; y < image.height(); ++y)
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)),
                   qsizetype(drawn.width()) * 4);
    return out;
}

bool metafileWithinBounds(PictureKind kind, const QByteArray& bytes) {
    if (bytes.isEmpty())
        return false;
    // The header's largest record is allocated up front, before any check of the file.
    if (kind == PictureKind::Metafile && !metafileRecordsFit(bytes))
        return false;
    return metafileRecordCount(bytes, kind == PictureKind::EnhancedMetafile) <= kMaxMetafileRecords;
}

QByteArray metafileToSvg(PictureKind kind, const QByteArray& bytes) {
    return kind == PictureKind::EnhancedMetafile ? emfToSvg(bytes) : wmfToSvg(bytes);
}

// The picture of a metafile, made in a copy of the process; throws the kind's message.
Picture metafilePicture(PictureKind kind, const QByteArray& bytes) {
    if (!metafileWithinBounds(kind, bytes))
        fail(pictureNotValidMessage(kind));
    const QByteArray answer = runIsolated([&] { return pixelsFromSvg(metafileToSvg(kind, bytes)); },
                                          kMetafileTimeoutMs, kMetafileMemoryBytes)
                                  .value_or(QByteArray());
    PixelsHeader header{};
    if (answer.size() < qsizetype(sizeof header))
        fail(pictureNotValidMessage(kind));
    std::memcpy(&header, answer.constData(), sizeof header);
    const QSize drawn(header.pixelsWidth, header.pixelsHeight);
    if (header.width <= 0 || header.height <= 0 || drawn.isEmpty() ||
        drawn.width() > kMetafilePixelsSide || drawn.height() > kMetafilePixelsSide ||
        answer.size() != qsizetype(sizeof header) + qsizetype(drawn.width()) * drawn.height() * 4)
        fail(pictureNotValidMessage(kind));
    Picture picture;
    picture.image = QImage(drawn, QImage::Format_ARGB32_Premultiplied);
    if (picture.image.isNull())
        fail(pictureNotValidMessage(kind));
    const char* from = answer.constData() + sizeof header;
    for (int y = 0; y < drawn.height(); ++y, from += qsizetype(drawn.width()) * 4)
        std::memcpy(picture.image.scanLine(y), from, size_t(drawn.width()) * 4);
    picture.size = QSize(header.width, header.height);
    return picture;
}

} // namespace

QByteArray svgFromEnhancedMetafile(const QByteArray& bytes) {
    if (!metafileWithinBounds(PictureKind::EnhancedMetafile, bytes))
        return {};
    return runIsolated([&] { return emfToSvg(bytes); }, kMetafileTimeoutMs, kMetafileMemoryBytes)
        .value_or(QByteArray());
}

QByteArray svgFromMetafile(const QByteArray& bytes) {
    if (!metafileWithinBounds(PictureKind::Metafile, bytes))
        return {};
    return runIsolated([&] { return wmfToSvg(bytes); }, kMetafileTimeoutMs, kMetafileMemoryBytes)
        .value_or(QByteArray());
}

Picture pictureFromBytes(PictureKind kind, const QByteArray& bytes) {
    Picture picture;
    switch (kind) {
    case PictureKind::Bitmap:
    case PictureKind::Icon:
    case PictureKind::Jpeg: {
        const char* format = kind == PictureKind::Bitmap ? "bmp"
                             : kind == PictureKind::Icon ? "ico"
                                                         : "jpeg";
        if (kind == PictureKind::Bitmap && !bitmapDataComplete(bytes))
            fail(pictureNotValidMessage(kind));
        picture.image = readImage(bytes, format, &picture.size);
        if (picture.image.isNull())
            fail(pictureNotValidMessage(kind));
        break;
    }
    case PictureKind::EnhancedMetafile:
    case PictureKind::Metafile:
        picture = metafilePicture(kind, bytes);
        break;
    case PictureKind::Unknown:
        fail(QString::fromLatin1(picmsg::kUnknownExtension).arg(QString()));
    }
    picture.kind = kind;
    return picture;
}

Picture loadPicture(const QString& fileName) {
    const PictureKind kind = pictureKindOf(fileName);
    if (kind == PictureKind::Unknown)
        fail(QString::fromLatin1(picmsg::kUnknownExtension).arg(pictureExtensionOf(fileName)));
    const FileStatus status = fileStatus(fileName);
    if (!status.exists || status.isFolder)
        fail(QString::fromLatin1(picmsg::kCannotOpen).arg(fileName));
    if (status.isRegular && status.size > kMaxPictureFileBytes)
        fail(pictureNotValidMessage(kind));
    QByteArray bytes;
    try {
        bytes = readRegularFile(fileName, kMaxPictureFileBytes);
    } catch (const FileError&) {
        fail(QString::fromLatin1(picmsg::kCannotOpen).arg(fileName));
    }
    return pictureFromBytes(kind, bytes);
}

void drawPicture(QPainter& painter, const Picture& picture, const QRect& area) {
    if (picture.isNull())
        return;
    if (picture.kind == PictureKind::Icon) {
        painter.drawImage(area.topLeft(), picture.image);
        return;
    }
    const QSize drawn = scaledPictureSize(picture.size, area.size());
    if (drawn.isEmpty())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(area.topLeft(), drawn), picture.image);
}

} // namespace qarn
