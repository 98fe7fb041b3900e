// Work that may crash or hang on hostile input (a third-party reader given a damaged file), run
// in a copy of the process so that a failure costs only the answer.
#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace qarn {

// The bytes work returns, computed in a forked copy of the process; nullopt when the copy
// crashed or ran past timeoutMs (it is killed then). work must touch nothing but its input:
// the copy has only the calling thread. With memoryBytes, the copy may map at most that much
// address space beyond what it inherits; past it allocations fail there, and so does the work.
std::optional<QByteArray> runIsolated(const std::function<QByteArray()>& work, int timeoutMs,
                                      qint64 memoryBytes = 0);

} // namespace qarn
