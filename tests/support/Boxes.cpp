// Recording the standard boxes.
#include "Boxes.h"

#include "TestEnv.h"
#include "media/MediaDevice.h"
#include "ui/ErrorBox.h"

namespace qarn::test {

// The list is a function-local static: it is made on the first call and then shared by every
// caller for the rest of the test process.
QStringList& shownBoxes() {
    static QStringList boxes;
    return boxes;
}

void recordBoxes() {
    // Both hooks append to the same list, so errors and messages stay together in the order they
    // were shown.
    auto record = [](const QString& text) { shownBoxes() << text; };
    qarn::setErrorBoxHook(record);
    qarn::setMessageBoxHook(record);
}

void prepareWindowTests() {
    ensurePrivateRuntimeDir();
    MediaDevice::setNullOutputs(true);
    MediaDevice::setModuleDir(QStringLiteral(QARN_PROGRAM_DIR));
    recordBoxes();
}

} // namespace qarn::test
