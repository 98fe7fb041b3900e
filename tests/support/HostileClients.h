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

// Keeps count connections to the channel open that never send a byte, opening a new one for
// each that the channel drops (or refuses, while its queue is full), until stopFd reads or
// closes. Writes one byte to readyFd once readyAt of them are open at the same time.
void holdSilentClients(const std::string& socketPath, int count, int readyAt, int readyFd,
                       int stopFd);

} // namespace qarn::test
