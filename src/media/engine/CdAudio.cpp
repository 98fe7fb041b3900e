// The audio CD's table of contents through libcdio.
#include "media/engine/CdAudio.h"

#include <QFile>

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <algorithm>
#include <memory>

namespace qarn::playback {

CdToc readCdToc(const QString& deviceOrImage) {
    // libcdio logs every failed probe to stderr; only errors matter.
    cdio_loglevel_default = CDIO_LOG_ERROR;

    CdToc toc;
    // Owns the handle, so each throw below still destroys it.
    std::unique_ptr<CdIo_t, decltype(&cdio_destroy)> cd(nullptr, cdio_destroy);
    if (deviceOrImage.isEmpty()) {
        // The string is libcdio's; it is copied into the table and freed before the drive is
        // opened.
        char* drive = cdio_get_default_device(nullptr);
        if (!drive)
            throw CdError("No CD drive found");
        toc.device = QFile::decodeName(drive);
        cdio_free(drive);
        cd.reset(cdio_open(QFile::encodeName(toc.device).constData(), DRIVER_DEVICE));
        if (!cd)
            throw CdError("Cannot open the CD drive " + toc.device.toStdString());
    } else {
        toc.device = deviceOrImage;
        if (!QFile::exists(deviceOrImage))
            throw CdError("CD image not found: " + deviceOrImage.toStdString());
        // DRIVER_UNKNOWN lets libcdio pick the driver that reads the file.
        cd.reset(cdio_open(QFile::encodeName(deviceOrImage).constData(), DRIVER_UNKNOWN));
        if (!cd)
            throw CdError("Cannot read the CD image " + deviceOrImage.toStdString());
    }

    const track_t first = cdio_get_first_track_num(cd.get());
    const track_t count = cdio_get_num_tracks(cd.get());
    if (first == CDIO_INVALID_TRACK || count == CDIO_INVALID_TRACK || count == 0) {
        if (deviceOrImage.isEmpty())
            throw CdError("No audio CD in the drive");
        throw CdError("The CD image has no tracks: " + deviceOrImage.toStdString());
    }
    bool anyAudio = false;
    // Tracks first to first + count - 1: first 1 and count 12 give twelve starts, and the lead-out
    // below makes thirteen.
    for (track_t t = first; t < first + count; ++t) {
        const lsn_t lsn = cdio_get_track_lsn(cd.get(), t);
        if (lsn == CDIO_INVALID_LSN)
            throw CdError("The table of contents of the CD cannot be read");
        // One audio track is enough; data tracks still get their starts, so the list stays track
        // by track.
        anyAudio = anyAudio || cdio_get_track_format(cd.get(), t) == TRACK_FORMAT_AUDIO;
        toc.starts.push_back(lsn);
    }
    const lsn_t leadout = cdio_get_track_lsn(cd.get(), CDIO_CDROM_LEADOUT_TRACK);
    if (leadout == CDIO_INVALID_LSN)
        throw CdError("The table of contents of the CD cannot be read");
    // The lead-out's start ends the last track, so each track ends where the next entry begins.
    toc.starts.push_back(leadout);
    if (!anyAudio)
        throw CdError("The CD has no audio tracks");
    if (!toc.isConsistent())
        throw CdError("The table of contents of the CD is damaged");
    // Set only once every check has passed; any failure throws before the table is returned.
    toc.firstTrack = first;
    return toc;
}

} // namespace qarn::playback
