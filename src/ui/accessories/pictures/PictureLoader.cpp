// Reading a picture file for the viewer.
#include "ui/accessories/pictures/PictureLoader.h"

#include "platform/Files.h"
#include "platform/Isolated.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdlib>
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

QImage readImage(const QByteArray& bytes, const char* format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The kind comes from the extension: content of another format is not valid.
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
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

QSize svgSize(const QByteArray& svg) {
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return {};
    QSize size = renderer.defaultSize();
    if (size.isEmpty())
        size = renderer.viewBoxF().size().toSize();
    return size;
}

// The metafile libraries trust what a file's records say; a damaged file can crash them or
// keep them busy. They run in a copy of the process, and a failure there is a file not valid.
constexpr int kMetafileTimeoutMs = 5000;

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
            wmf_svg_t* device = WMF_SVG_GetData(api);
            device->out = wmf_stream_create(api, nullptr);
            device->bbox = bbox;
            device->width = width;
            device->height = height;
            const bool played = wmf_play(api, 0, &bbox) == wmf_E_None;
            char* out = nullptr;
            unsigned long length = 0;
            wmf_stream_destroy(api, device->out, &out, &length);
            if (played && out)
                svg = QByteArray(out, qsizetype(length));
        }
        wmf_mem_close(api);
    }
    // Frees everything the library allocated for this metafile, the output included.
    wmf_api_destroy(api);
    return svg;
}

} // namespace

QByteArray svgFromEnhancedMetafile(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return {};
    return runIsolated([&] { return emfToSvg(bytes); }, kMetafileTimeoutMs).value_or(QByteArray());
}

QByteArray svgFromMetafile(const QByteArray& bytes) {
    // The header's largest record is allocated up front, before any check of the file.
    if (!metafileRecordsFit(bytes))
        return {};
    return runIsolated([&] { return wmfToSvg(bytes); }, kMetafileTimeoutMs).value_or(QByteArray());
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
        picture.image = readImage(bytes, format);
        if (picture.image.isNull())
            fail(pictureNotValidMessage(kind));
        picture.size = picture.image.size();
        break;
    }
    case PictureKind::EnhancedMetafile:
    case PictureKind::Metafile:
        picture.svg = kind == PictureKind::EnhancedMetafile ? svgFromEnhancedMetafile(bytes)
                                                            : svgFromMetafile(bytes);
        picture.size = picture.svg.isEmpty() ? QSize() : svgSize(picture.svg);
        if (picture.size.isEmpty())
            fail(pictureNotValidMessage(kind));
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
    const QRect target(area.topLeft(), drawn);
    if (!picture.image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, picture.image);
        return;
    }
    QSvgRenderer renderer(picture.svg);
    renderer.setAspectRatioMode(Qt::IgnoreAspectRatio);
    renderer.render(&painter, QRectF(target));
}

} // namespace qarn
