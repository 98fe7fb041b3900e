// The CD drive's door on a real drive, through libcdio.
#pragma once

#include "core/media/CdDoor.h"

#include <QByteArray>

namespace qarn {

// libcdio on a drive: its device path (as the file system spells it), or empty for the default
// drive. Without a drive or a tray motor nothing happens; a path that is not a drive, such as a
// CD image, has no door at all.
class SystemCdDoor : public CdDoor {
public:
    explicit SystemCdDoor(const QByteArray& drive = {});
    void open() override;
    void close() override;

private:
    QByteArray m_drive;
    bool m_hasDoor = false;
};

} // namespace qarn
