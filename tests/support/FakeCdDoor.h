// A CD door for tests: no test machine has a drive.
#pragma once

#include "core/media/CdDoor.h"

#include <QStringList>

namespace qarn::test {

// Stands in for the CD drive's door, which no test machine has; records the calls it gets.
class FakeCdDoor : public qarn::CdDoor {
public:
    void open() override { calls << QStringLiteral("open"); }
    void close() override { calls << QStringLiteral("close"); }
    QStringList calls;
};

} // namespace qarn::test
