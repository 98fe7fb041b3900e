// The picture viewer's rules without a window: the kind by extension, the messages, and the
// scaling of a picture into the area.
#pragma once

#include <QSize>
#include <QString>

namespace qarn {

enum class PictureKind { Unknown, Bitmap, Icon, Jpeg, EnhancedMetafile, Metafile };

// The kind named by the file name's extension (after the last dot of the last path part),
// without regard to case.
PictureKind pictureKindOf(const QString& fileName);
// The extension as the unknown-extension message shows it: without its dot, as written.
QString pictureExtensionOf(const QString& fileName);

namespace picmsg {
inline constexpr const char* kUnknownExtension = "Unknown picture file extension (.%1)";
inline constexpr const char* kCannotOpen = "Cannot open file %1";
inline constexpr const char* kBitmapNotValid = "Bitmap image is not valid";
inline constexpr const char* kIconNotValid = "Icon image is not valid";
inline constexpr const char* kJpegNotValid = "JPEG image is not valid";
inline constexpr const char* kMetafileNotValid = "Metafile is not valid";
} // namespace picmsg

// The message for a file of this kind whose content could not be read.
QString pictureNotValidMessage(PictureKind kind);

// False when an uncompressed bitmap file is shorter than its header says (a truncated file,
// which an image reader would show half-drawn); true otherwise, also for content it cannot judge.
bool bitmapDataComplete(const QByteArray& bytes);

// False when a metafile's header (after its placeable header, if any) names a largest record
// that the file could not hold: the reader would allocate that much up front.
bool metafileRecordsFit(const QByteArray& bytes);

// How many records a metafile holds, counted by their own sizes up to the end record, the end of
// the file or the first record whose size cannot be right; the reader then judges the rest.
qint64 metafileRecordCount(const QByteArray& bytes, bool enhanced);

// The drawn size of a w x h picture in a W x H area: the proportions kept, enlarged or reduced,
// the figures truncated. An empty picture or area draws nothing.
QSize scaledPictureSize(QSize picture, QSize area);

} // namespace qarn
