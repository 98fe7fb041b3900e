// Reading an audio CD's table of contents through libcdio.
#pragma once

#include "core/media/CdToc.h"

#include <QString>

namespace qarn::playback {

// Reads the TOC of the drive (empty path: libcdio's default drive) or of a BIN/CUE image.
// Throws CdError with a message for the user.
CdToc readCdToc(const QString& deviceOrImage);

} // namespace qarn::playback
