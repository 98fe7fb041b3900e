// Local clients that misbehave on the command channel, for the flood test and its bench.
#pragma once

#include <string>
#include <vector>

namespace qarn::test {

// Opens up to count connections to the channel at socketPath (the file system's bytes), in
// turn silent, with a wrong marker, announcing a record over the cap, sending half a record,
// and sending a valid "-noread" whose answer is never read. Connections the full queue refuses
// are skipped. Returns the open descriptors; closing them ends the clients.
std::vector<int> openHostileClients(const std::string& socketPath, int count);

} // namespace qarn::test
