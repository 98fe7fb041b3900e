// Set-up for tests of the windows: boxes recorded instead of shown, media without sound.
#pragma once

#include <QStringList>

namespace qarn::test {

// Every box shown from recordBoxes() on, in order.
QStringList& shownBoxes();
void recordBoxes();

// For tests of windows that play media: a private runtime folder, the engine's module from the
// build's program folder with null outputs, and boxes recorded.
void prepareWindowTests();

} // namespace qarn::test
