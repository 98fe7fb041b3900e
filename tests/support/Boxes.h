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

// How long a test waits for the window's start-up to end: longer than the start-up's own deadline
// for checking the file it reopens and the engine's open that follows it, so that only a
// start-up that never ends runs into it.
constexpr int kStartupWaitMs = 120000;

} // namespace qarn::test
