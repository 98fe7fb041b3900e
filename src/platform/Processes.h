// Helper processes the player starts for itself.
#pragma once

class QProcess;

namespace qarn {

// Makes process, when it starts, run below the player's priority: work done for later must
// not slow what the user is waiting for.
void runInBackground(QProcess& process);

} // namespace qarn
