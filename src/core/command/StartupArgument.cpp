// The kind of the argument a starting player was given.
#include "core/command/StartupArgument.h"

namespace qarn {

StartupArgument classifyStartupArgument(const QString& argument) {
    // The switches that only mean something to a running copy are taken as no argument.
    if (argument.isEmpty() || argument == u"-last" || argument == u"-next")
        return StartupArgument::Reopen;
    if (argument == u"-play")
        return StartupArgument::ReopenAndPlay;
    return StartupArgument::Open;
}

bool playsAtOnce(StartupArgument kind) {
    return kind != StartupArgument::Reopen;
}

} // namespace qarn
