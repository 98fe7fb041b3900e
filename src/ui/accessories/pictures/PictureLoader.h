// Reading a picture file for the viewer, without a window: bitmaps, icons and JPEG through
// Qt's image readers, metafiles turned into SVG (libemf2svg, libwmf) and drawn into pixels
// with Qt SVG.
#pragma once

#include "core/pictures/PictureRules.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

#include <stdexcept>

class QPainter;

namespace qarn {

// A picture that could not be read; what() is the message the viewer shows.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A picture whose pixels cannot fit the viewer's memory bound, not even decoded smaller; what()
// is the English message (msg::kPictureTooLarge).
class PictureTooLarge : public PictureError {
public:
    using PictureError::PictureError;
};

struct Picture {
    PictureKind kind = PictureKind::Unknown;
    // The pixels; a metafile's are drawn once at a fixed size, a large photo's at a smaller one.
    QImage image;
    QSize size; // the picture's own size
    bool isNull() const { return kind == PictureKind::Unknown; }
};

// Reads the whole file and returns the picture, or throws PictureError with the viewer's
// message: an unknown extension, a file that cannot be opened, content that is not valid.
Picture loadPicture(const QString& fileName);

// The picture from a file's content, for a kind already chosen; throws PictureError.
Picture pictureFromBytes(PictureKind kind, const QByteArray& bytes);

// The metafile routes: the SVG text, or empty when the content is not a valid metafile or is
// past the bounds on its conversion.
QByteArray svgFromEnhancedMetafile(const QByteArray& bytes);
QByteArray svgFromMetafile(const QByteArray& bytes);

// Draws the picture into the area: scaled with its proportions from the top-left corner, or an
// icon at its own size.
void drawPicture(QPainter& painter, const Picture& picture, const QRect& area);

} // namespace qarn
