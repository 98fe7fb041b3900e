// The picture viewer's rules without a window.
#include "core/pictures/PictureRules.h"

#include <cmath>

namespace qarn {

QString pictureExtensionOf(const QString& fileName) {
    const QString name = fileName.mid(fileName.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

PictureKind pictureKindOf(const QString& fileName) {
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

QSize scaledPictureSize(QSize picture, QSize area) {
    const double w = picture.width();
    const double h = picture.height();
    const double W = area.width();
    const double H = area.height();
    if (w <= 0 || h <= 0 || W <= 0 || H <= 0)
        return {0, 0};
    const double ratio = w / h;
    auto truncated = [](double v) { return static_cast<int>(std::trunc(v)); };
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
    if (width > W) {
        width = truncated(W);
        height = truncated(W / ratio);
    }
    return {width, height};
}

} // namespace qarn
