// The CD drive's door: opened and closed on a drive; failures are not reported.
#pragma once

#include <QByteArray>

namespace qarn {

// The main window talks to this interface so its door handling can be exercised without a drive.
class CdDoor {
public:
    virtual ~CdDoor() = default;
    virtual void open() = 0;
    virtual void close() = 0;
};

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
