// Recording the standard boxes.
#include "Boxes.h"

#include "ui/ErrorBox.h"

namespace qarn::test {

QStringList& shownBoxes() {
    static QStringList boxes;
    return boxes;
}

void recordBoxes() {
    auto record = [](const QString& text) { shownBoxes() << text; };
    qarn::setErrorBoxHook(record);
    qarn::setMessageBoxHook(record);
}

} // namespace qarn::test
