// The CD drive's door as the program sees it: opened and closed; failures are not reported.
#pragma once

namespace qarn {

// The main window talks to this interface so its door handling can be exercised without a drive;
// the media module makes the one on a real drive.
class CdDoor {
public:
    virtual ~CdDoor() = default;
    virtual void open() = 0;
    virtual void close() = 0;
};

} // namespace qarn
