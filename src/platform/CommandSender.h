// The sending side of the command channel. Standard library and POSIX only: the second copy
// sends its command line before (and instead of) loading any toolkit.
#pragma once

#include <string>
#include <string_view>

namespace qarn {

// Connects, writes the record and waits until the receiver has handled it (one byte back or the
// connection closed), at most timeoutMs. False when nobody listens.
bool sendCommandRecord(const std::string& socketPath, std::string_view record, int timeoutMs);

} // namespace qarn
