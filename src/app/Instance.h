// The player, once its copy holds the instance lock: the five windows and the event loop.
#pragma once

namespace qarn {

// The whole player; returns the process exit code (always 0). socketPath is where later
// copies send their command lines (the file system's bytes), empty to listen for none.
int runPlayer(int argc, char** argv, const char* socketPath);

} // namespace qarn
