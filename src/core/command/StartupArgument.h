// What the first command-line argument asks of a player that is starting.
#pragma once

#include <QString>

namespace qarn {

enum class StartupArgument {
    Reopen,        // none, "-last" or "-next": the last file or "Last.qpl" is listed, not played
    ReopenAndPlay, // "-play": the same, then played
    Open,          // any other text, taken as a file, playlist or address that plays at once
};

// Exact, case-sensitive, as a forwarded command is: "-Play" is a file name.
StartupArgument classifyStartupArgument(const QString& argument);

// Whether the start-up plays something at once, and so needs the media module loaded.
bool playsAtOnce(StartupArgument kind);

} // namespace qarn
