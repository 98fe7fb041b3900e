// SIGTERM, SIGINT and SIGHUP turned into a call on the event loop's thread.
#pragma once

#include <functional>

class QObject;

namespace qarn {

// From now on each of these signals calls handler on context's thread, outside the signal
// handler (through a self-pipe). False when the pipe cannot be made; the signals then keep their
// default action.
bool onTerminationSignals(QObject* context, std::function<void()> handler);

} // namespace qarn
