// The CD drive's door through libcdio.
#include "platform/CdDoor.h"

#include <cdio/cdio.h>
#include <cdio/logging.h>

#include <sys/stat.h>

namespace qarn {

SystemCdDoor::SystemCdDoor(const QByteArray& drive) : m_drive(drive) {
    // libcdio reports every missing drive on stderr; only errors matter.
    cdio_loglevel_default = CDIO_LOG_ERROR;
    // A CD image has no door, so libcdio is never handed one.
    struct stat st {};
    m_hasDoor = drive.isEmpty() || (::stat(drive.constData(), &st) == 0 && S_ISBLK(st.st_mode));
}

// Results are ignored on purpose: a refused door command has no visible effect.
void SystemCdDoor::open() {
    if (m_hasDoor)
        cdio_eject_media_drive(m_drive.isEmpty() ? nullptr : m_drive.constData());
}

void SystemCdDoor::close() {
    if (!m_hasDoor)
        return;
    driver_id_t driver = DRIVER_DEVICE;
    cdio_close_tray(m_drive.isEmpty() ? nullptr : m_drive.constData(), &driver);
}

} // namespace qarn
