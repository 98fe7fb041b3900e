// Writes the button pictures of the themes shipped in the program folder: for each theme,
// play.bmp, pause.bmp, stop.bmp, eject.bmp (open a file) and cdeject.bmp (the CD door), 23 x 23
// pixels, 24 bits. The player leaves out the colour of a picture's lower-left pixel, so each
// button is drawn on a background colour that no pixel of the button itself has, and its outline
// is kept sharp: a pixel is either the button's or the background's, never a blend of the two.
// The designs are ours.
//
// Usage: qarn-make-theme-pictures <thems folder>   (writes <folder>/<theme>/<name>.bmp)
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <functional>

namespace {

constexpr int kSize = 23;
// Left out by the player; no button pixel is ever exactly this colour.
const QColor kBackground(255, 0, 255);

enum class Symbol { Play, Pause, Stop, Open, CdDoor };

struct Look {
    std::function<void(QPainter&)> face; // the button under the symbol
    QColor ink;                          // the symbol
    QColor inkShadow;                    // a one-pixel offset under the symbol; invalid: none
    bool symbolOutline = false;          // a thin dark line around a light symbol
};

QPainterPath symbolPath(Symbol s) {
    QPainterPath p;
    switch (s) {
    case Symbol::Play:
        p.moveTo(8.5, 6);
        p.lineTo(16.5, 11.5);
        p.lineTo(8.5, 17);
        p.closeSubpath();
        break;
    case Symbol::Pause:
        p.addRect(QRectF(7, 6, 3, 11));
        p.addRect(QRectF(13, 6, 3, 11));
        break;
    case Symbol::Stop:
        p.addRect(QRectF(7, 7, 9, 9));
        break;
    case Symbol::Open: {
        // A folder: its tab, then the body.
        p.moveTo(5, 7.5);
        p.lineTo(9, 7.5);
        p.lineTo(10.5, 9);
        p.lineTo(18, 9);
        p.lineTo(18, 16.5);
        p.lineTo(5, 16.5);
        p.closeSubpath();
        break;
    }
    case Symbol::CdDoor:
        // The eject mark: a triangle over a bar.
        p.moveTo(11.5, 5.5);
        p.lineTo(17, 12);
        p.lineTo(6, 12);
        p.closeSubpath();
        p.addRect(QRectF(6, 14, 11, 2.5));
        break;
    }
    return p;
}

QImage drawButton(const Look& look, Symbol s) {
    QImage layer(kSize, kSize, QImage::Format_ARGB32);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        look.face(p);
        const QPainterPath path = symbolPath(s);
        if (look.inkShadow.isValid())
            p.fillPath(path.translated(0.8, 0.8), look.inkShadow);
        if (look.symbolOutline)
            p.strokePath(path, QPen(QColor(0, 40, 60, 170), 1.2, Qt::SolidLine, Qt::RoundCap,
                                    Qt::RoundJoin));
        p.fillPath(path, look.ink);
        if (s == Symbol::Open) {
            // The folder's front flap, a shade apart from its back.
            QPainterPath flap;
            flap.moveTo(5, 16.5);
            flap.lineTo(7, 11);
            flap.lineTo(19, 11);
            flap.lineTo(17, 16.5);
            flap.closeSubpath();
            const QColor& ink = look.ink;
            const QColor flapColour = ink.lightness() < 128 ? QColor(qMin(255, ink.red() + 110),
                                                                     qMin(255, ink.green() + 110),
                                                                     qMin(255, ink.blue() + 110))
                                                            : ink.darker(118);
            p.fillPath(flap, flapColour);
            p.strokePath(flap, QPen(look.ink, 0.8));
        }
    }
    // A pixel at least half covered is the button's, fully opaque; the rest is background.
    QImage out(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const QColor c = layer.pixelColor(x, y);
            if (c.alpha() >= 128) {
                QColor solid = c;
                solid.setAlpha(255);
                if (solid == kBackground)
                    solid = QColor(254, 0, 254);
                out.setPixelColor(x, y, solid);
            } else {
                out.setPixelColor(x, y, kBackground);
            }
        }
    return out;
}

// Light, rounded and raised: the default theme.
void softFace(QPainter& p) {
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, QColor(252, 253, 255));
    g.setColorAt(0.5, QColor(226, 231, 238));
    g.setColorAt(1, QColor(196, 204, 214));
    p.setPen(QPen(QColor(92, 102, 116), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(0.5, 0.5, kSize - 1, kSize - 1), 5, 5);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(1.5, 1.5, kSize - 3, kSize - 3), 4, 4);
}

// Round, sea-green and glossy: the ocean theme.
void roundFace(QPainter& p) {
    QRadialGradient g(QPointF(9, 7), 16);
    g.setColorAt(0, QColor(90, 214, 224));
    g.setColorAt(0.55, QColor(18, 150, 172));
    g.setColorAt(1, QColor(8, 86, 116));
    p.setPen(QPen(QColor(4, 50, 72), 1));
    p.setBrush(g);
    p.drawEllipse(QRectF(0.5, 0.5, kSize - 1, kSize - 1));
}

// Square with a bevel, light above and left, dark below and right: the classic theme. The
// corner pixels stay background, so the lower-left one names the colour to leave out.
void bevelFace(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing, false);
    const int m = kSize - 1;
    p.fillRect(QRect(0, 0, kSize, kSize), QColor(212, 208, 200));
    p.setPen(Qt::white);
    p.drawLine(0, 0, m - 1, 0);
    p.drawLine(0, 0, 0, m - 1);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(1, m - 1, m - 1, m - 1);
    p.drawLine(m - 1, 1, m - 1, m - 1);
    p.setPen(QColor(64, 64, 64));
    p.drawLine(0, m, m, m);
    p.drawLine(m, 0, m, m);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QPoint corner : {QPoint(0, 0), QPoint(m, 0), QPoint(0, m), QPoint(m, m)})
        p.fillRect(QRect(corner, QSize(1, 1)), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setRenderHint(QPainter::Antialiasing);
}

bool writeTheme(const QString& folder, const Look& look) {
    if (!QDir().mkpath(folder))
        return false;
    const struct {
        const char* name;
        Symbol symbol;
    } pictures[] = {{"play.bmp", Symbol::Play},
                    {"pause.bmp", Symbol::Pause},
                    {"stop.bmp", Symbol::Stop},
                    {"eject.bmp", Symbol::Open},
                    {"cdeject.bmp", Symbol::CdDoor}};
    for (const auto& pic : pictures)
        if (!drawButton(look, pic.symbol)
                 .convertToFormat(QImage::Format_RGB888)
                 .save(folder + '/' + pic.name, "BMP"))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <thems folder>\n", argv[0]);
        return 2;
    }
    const QString thems = QString::fromLocal8Bit(argv[1]);
    const Look soft{softFace, QColor(34, 40, 52), QColor(255, 255, 255), false};
    const Look round{roundFace, QColor(255, 255, 255), QColor(), true};
    const Look bevel{bevelFace, QColor(0, 0, 0), QColor(), false};
    if (!writeTheme(thems + "/default", soft) || !writeTheme(thems + "/ocean", round) ||
        !writeTheme(thems + "/classic", bevel)) {
        std::fprintf(stderr, "%s: cannot write the pictures under %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
