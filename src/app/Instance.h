// Process entry: one copy per user, forwarding, and the five windows.
#pragma once

namespace qarn {

// The whole program; returns the process exit code (always 0).
int runPlayer(int argc, char** argv);

} // namespace qarn
