// Message and error boxes recorded instead of shown, for tests of the windows.
#pragma once

#include <QStringList>

namespace qarn::test {

// Every box shown from recordBoxes() on, in order.
QStringList& shownBoxes();
void recordBoxes();

} // namespace qarn::test
