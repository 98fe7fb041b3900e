// Helper processes at a lower priority.
#include "platform/Processes.h"

#include <QProcess>

#include <sys/resource.h>

namespace qarn {

void runInBackground(QProcess& process) {
    // Runs in the child between fork and exec: only async-signal-safe calls here.
    process.setChildProcessModifier([] { ::setpriority(PRIO_PROCESS, 0, 10); });
}

} // namespace qarn
