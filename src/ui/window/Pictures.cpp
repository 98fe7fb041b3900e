// Drawing of the built-in button pictures, icons and the program icon.
#include "ui/window/Pictures.h"

#include "core/theme/BitmapFile.h"
#include "core/theme/ThemeScheme.h"
#include "platform/Files.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <stdexcept>

namespace qarn {

namespace {

// Shared palette: kInk draws the glyphs, kFace ends the button gradient, and kAccent marks
// repeat-on and fills the program icon.
const QColor kInk(40, 40, 40);
const QColor kFace(200, 204, 208);
const QColor kAccent(32, 96, 176);

// Every picture starts fully transparent, so any pixel the painter leaves alone stays see-through,
// and crisp later keeps it at alpha 0.
QPixmap canvas(int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    return pm;
}

// The 23 x 23 buttons share a rounded face so a theme-less player still looks whole.
void drawButtonFace(QPainter& p) {
    p.setPen(QPen(QColor(120, 124, 128), 1));
    QLinearGradient g(0, 0, 0, 23);
    g.setColorAt(0, QColor(244, 246, 248));
    g.setColorAt(1, kFace);
    p.setBrush(g);
    // The 0.5 offsets put the one-pixel outline on pixel centres: a 22 x 22 rectangle from 0.5
    // ends at 22.5, still inside the 23-pixel canvas.
    p.drawRoundedRect(QRectF(0.5, 0.5, 22, 22), 4, 4);
}

// The shared face comes first, then each glyph is filled in kInk with no pen; a value without a
// case here gets the bare face.
QPixmap button(Picture which) {
    QPixmap pm = canvas(23);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    drawButtonFace(p);
    p.setPen(Qt::NoPen);
    p.setBrush(kInk);
    switch (which) {
    case Picture::Play: {
        QPainterPath tri;
        // The apex sits at 11.5, the middle of 23 pixels, so the triangle is centred vertically.
        tri.moveTo(8, 6);
        tri.lineTo(17, 11.5);
        tri.lineTo(8, 17);
        tri.closeSubpath();
        p.drawPath(tri);
        break;
    }
    case Picture::Pause:
        p.drawRect(QRectF(7, 6, 3.5, 11));
        p.drawRect(QRectF(12.5, 6, 3.5, 11));
        break;
    case Picture::Stop:
        p.drawRect(QRectF(7, 7, 9, 9));
        break;
    case Picture::CdEject: {
        // A disc with an eject mark.
        p.setBrush(Qt::NoBrush);
        // This glyph swaps to outlined rings, then back to a filled brush with no pen for the bar
        // underneath.
        p.setPen(QPen(kInk, 1.4));
        p.drawEllipse(QPointF(11.5, 10), 6, 6);
        p.drawEllipse(QPointF(11.5, 10), 1.5, 1.5);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawRect(QRectF(5.5, 17.5, 12, 2));
        break;
    }
    case Picture::Eject: {
        // An open-folder arrow: choose a file.
        QPainterPath tri;
        tri.moveTo(11.5, 5);
        tri.lineTo(17.5, 12);
        tri.lineTo(5.5, 12);
        tri.closeSubpath();
        p.drawPath(tri);
        p.drawRect(QRectF(5.5, 14, 12, 3));
        break;
    }
    default:
        break;
    }
    return pm;
}

// Every pixel wholly the picture's or wholly see-through: on a window whose background is left
// out, a half-transparent edge would show as a fringe of the background's colour.
QPixmap crisp(const QPixmap& picture) {
    // Conversion to non-premultiplied ARGB32 lets the alpha test and the OR on the top byte work
    // on real alpha and colour. For example, alpha 200 becomes 255 with its colour kept, while
    // alpha 127 becomes 0, colour included.
    QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qAlpha(line[x]) >= 128 ? (line[x] | 0xFF000000) : 0;
    }
    return QPixmap::fromImage(image);
}

// The 13 x 13 icons are outlines by default and fill paths only where a glyph needs it; a value
// without a case returns an empty transparent canvas.
QPixmap icon13(Picture which) {
    QPixmap pm = canvas(13);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(Qt::NoBrush);
    switch (which) {
    case Picture::Image1: {
        // Half-filled circle: transparency.
        p.drawEllipse(QRectF(1.5, 1.5, 10, 10));
        QPainterPath half;
        half.moveTo(6.5, 1.5);
        // Starting at the circle's top (6.5, 1.5), the 180-degree sweep from 90 degrees traces the
        // left half, which the closed path then fills.
        half.arcTo(QRectF(1.5, 1.5, 10, 10), 90, 180);
        half.closeSubpath();
        p.fillPath(half, kInk);
        break;
    }
    case Picture::RepeatT:
    case Picture::RepeatF: {
        // RepeatT and RepeatF share one arrow; they differ only in colour and in RepeatF's extra
        // diagonal stroke.
        const QColor c = which == Picture::RepeatT ? kAccent : QColor(150, 150, 150);
        p.setPen(QPen(c, 1.4));
        // Qt measures arc angles in sixteenths of a degree: this arc starts at 30 degrees and
        // sweeps 300, leaving a 60-degree gap.
        p.drawArc(QRectF(2, 2.5, 9, 8), 30 * 16, 300 * 16);
        QPainterPath head;
        head.moveTo(9, 1);
        head.lineTo(12.5, 4);
        head.lineTo(8.5, 5.5);
        head.closeSubpath();
        p.fillPath(head, c);
        if (which == Picture::RepeatF) {
            p.setPen(QPen(QColor(180, 30, 30), 1.4));
            p.drawLine(QPointF(2, 11), QPointF(11, 2));
        }
        break;
    }
    case Picture::VolumeT: {
        QPainterPath spk;
        spk.moveTo(1.5, 4.5);
        spk.lineTo(4, 4.5);
        spk.lineTo(7, 1.5);
        spk.lineTo(7, 11.5);
        spk.lineTo(4, 8.5);
        spk.lineTo(1.5, 8.5);
        spk.closeSubpath();
        p.fillPath(spk, kInk);
        // A 120-degree arc centred on 0 degrees, drawn to the right of the speaker body.
        p.drawArc(QRectF(6, 3.5, 5, 6), -60 * 16, 120 * 16);
        break;
    }
    case Picture::Minimity:
        p.setPen(QPen(kInk, 2));
        p.drawLine(QPointF(2.5, 10), QPointF(10.5, 10));
        break;
    default:
        break;
    }
    return pm;
}

// At 16 x 16 and never passed through crisp, this glyph keeps its antialiased, partly transparent
// edges.
QPixmap exitGlyph() {
    QPixmap pm = canvas(16);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(170, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(4, 4), QPointF(12, 12));
    p.drawLine(QPointF(12, 4), QPointF(4, 12));
    return pm;
}

} // namespace

// Five values become 23 x 23 buttons and Exity becomes the 16-pixel glyph; every other value is
// drawn as a 13 x 13 icon.
QPixmap builtinPicture(Picture which) {
    switch (which) {
    case Picture::Play:
    case Picture::Pause:
    case Picture::Stop:
    case Picture::CdEject:
    case Picture::Eject:
        return crisp(button(which));
    case Picture::Exity:
        return exitGlyph();
    default:
        return crisp(icon13(which));
    }
}

// One design drawn at 16, 32 and 48 pixels, with every coordinate scaled by s, so the icon holds a
// pixmap for each of those sizes.
QIcon programIcon() {
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pm = canvas(size);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        p.setPen(Qt::NoPen);
        p.setBrush(kAccent);
        p.drawEllipse(QRectF(s * 0.04, s * 0.04, s * 0.92, s * 0.92));
        p.setBrush(Qt::white);
        QPainterPath tri;
        tri.moveTo(s * 0.38, s * 0.27);
        tri.lineTo(s * 0.75, s * 0.5);
        tri.lineTo(s * 0.38, s * 0.73);
        tri.closeSubpath();
        p.drawPath(tri);
        // The painter is ended before the pixmap is added, since otherwise it would stay active on
        // the pixmap until the end of the loop body.
        p.end();
        icon.addPixmap(pm);
    }
    return icon;
}

// Drawn rather than taken from the desktop's icon theme, whose first look-up costs a start
// several milliseconds.
QIcon folderIcon(bool open) {
    auto draw = [](bool open) {
        QPixmap pm = canvas(16);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor back(214, 168, 62), front(246, 206, 104), edge(140, 100, 30);
        QPainterPath body;
        body.moveTo(1.5, 3.5);
        body.lineTo(6, 3.5);
        body.lineTo(7.5, 5);
        body.lineTo(14.5, 5);
        body.lineTo(14.5, 13.5);
        body.lineTo(1.5, 13.5);
        body.closeSubpath();
        p.setPen(QPen(edge, 1));
        p.setBrush(open ? back : front);
        p.drawPath(body);
        if (open) {
            QPainterPath flap;
            flap.moveTo(1.5, 13.5);
            flap.lineTo(4, 7.5);
            flap.lineTo(15.5, 7.5);
            flap.lineTo(13, 13.5);
            flap.closeSubpath();
            p.setBrush(front);
            p.drawPath(flap);
        }
        return pm;
    };
    // The function-local statics are drawn on the first call only; every later call returns the
    // same two icons.
    static const QIcon closedIcon(draw(false));
    static const QIcon openIcon(draw(true));
    return open ? openIcon : closedIcon;
}

QPixmap loadThemePicture(const QString& fileName) {
    // refuse always throws, with a message of the form "fileName: why", so each check below can
    // rely on control not reaching the lines after it.
    auto refuse = [&fileName](const QString& why) {
        throw std::runtime_error(QStringLiteral("%1: %2").arg(fileName, why).toStdString());
    };
    // A FileError is a std::runtime_error too.
    const QByteArray bytes = readRegularFile(fileName, kMaxThemePictureBytes);
    // Only a Windows bitmap, whatever the content looks like, and a whole one.
    const std::optional<BitmapHeader> header = readBitmapHeader(bytes);
    if (!header)
        refuse(QStringLiteral("not a bitmap"));
    // The side limit is checked from the header alone, before the length check and before any
    // decoding.
    if (header->size.width() > kMaxThemePictureSide || header->size.height() > kMaxThemePictureSide)
        refuse(QStringLiteral("larger than %1 pixels a side").arg(kMaxThemePictureSide));
    // A file shorter than its header's stated length is refused before the decoder reads it.
    if (bytes.size() < header->fileBytes)
        refuse(QStringLiteral("cut off"));
    // Decoded here rather than by Qt's image reader, whose first use looks through every image
    // plugin: that alone would add milliseconds to each start.
    std::optional<Bitmap> bitmap =
        decodeBitmap(bytes, qint64(kMaxThemePictureSide) * kMaxThemePictureSide);
    if (!bitmap)
        refuse(QStringLiteral("damaged"));
    const int w = bitmap->size.width(), h = bitmap->size.height();
    std::vector<quint32>& pixels = bitmap->pixels;
    // The key colour is the first pixel of the last row, which the header describes as the
    // lower-left pixel. Every pixel equal to it, alpha included, becomes 0, which is fully
    // transparent.
    const quint32 leftOut = pixels[size_t(h - 1) * size_t(w)];
    for (quint32& p : pixels)
        if (p == leftOut)
            p = 0;
    // The QImage only wraps the vector's memory with a stride of w * 4 bytes; the pixmap is made
    // from it while the bitmap is still in scope.
    const QImage image(reinterpret_cast<const uchar*>(pixels.data()), w, h, w * 4,
                       QImage::Format_ARGB32);
    return QPixmap::fromImage(image);
}

} // namespace qarn
