// qarn-player: one copy per user. The first copy takes the lock and loads the player from its
// own folder; a later one hands its command line to the running copy and ends, without ever
// loading the toolkit.
#include "core/command/ForwardWire.h"
#include "platform/CommandSender.h"
#include "platform/InstanceLock.h"
#include "platform/Launch.h"
#include "platform/RuntimeDir.h"
#include "platform/StandardStreams.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Like a sent window message, the second copy waits for the running one to handle it; a copy
// that hangs must not keep it forever.
constexpr int kForwardWaitMs = 60000;

constexpr const char* kUsage =
    "Usage: qarn-player [FILE | PLAYLIST.qpl | -play | -next | -last]\n"
    "\n"
    "Plays audio and video files, MIDI files and audio CDs. One copy runs per user: a later\n"
    "start hands its argument to the running copy and ends.\n"
    "\n"
    "  FILE           add a media file to the playlist and play it\n"
    "  PLAYLIST.qpl   add the playlist's entries and play\n"
    "  -play          play, or pause and resume, the current entry\n"
    "  -next, -last   the next or previous entry (in the running copy)\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "QARN_CD_DEVICE names the CD drive or a .cue image to use instead of the default drive.\n";

// --help and --version answer before the lock: they neither start nor forward.
bool answeredAlone(int argc, char** argv) {
    if (argc != 2)
        return false;
    const std::string a = argv[1];
    if (a == "--help") {
        std::fputs(kUsage, stdout);
        return true;
    }
    if (a == "--version") {
        std::fputs("qarn-player " QARN_VERSION "\n", stdout);
        return true;
    }
    return false;
}

// A platform the user named (offscreen, vnc…) needs no display of the desktop's.
bool hasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

void warn(const std::string& text) {
    std::fprintf(stderr, "qarn-player: %s\n", text.c_str());
}

} // namespace

int main(int argc, char** argv) {
    // Before anything opens a file or a connection that could land on 0, 1 or 2.
    qarn::ensureStandardStreams();
    if (answeredAlone(argc, argv))
        return std::fflush(stdout) == 0 ? 0 : 1;

    std::string runtimeProblem;
    const std::string runtimeDir = qarn::userRuntimeDir(&runtimeProblem);
    qarn::InstanceLock lock(runtimeDir);
    std::string socketPath =
        runtimeDir.empty() ? std::string() : runtimeDir + '/' + qarn::wire::kWindowTitle;
    switch (lock.tryAcquire()) {
    case qarn::InstanceLock::Result::HeldByAnother: {
        const std::vector<std::string> args(argv + 1, argv + argc);
        const std::string tail = qarn::wire::buildCommandTail(args, qarn::currentFolder());
        // Nobody listening yet (the first copy is still starting): the line is lost.
        qarn::sendCommandRecord(socketPath, qarn::wire::encodeForwardRecord(tail), kForwardWaitMs);
        return 0;
    }
    case qarn::InstanceLock::Result::Acquired:
        break;
    case qarn::InstanceLock::Result::Unavailable:
        // Only the lock holder may take the channel; without the lock a copy that did would
        // steal it from the running one. The player still runs, on its own.
        warn("no single-instance lock (" +
             (runtimeProblem.empty() ? lock.error() : runtimeProblem) +
             "); running without receiving the command lines of later starts");
        socketPath.clear();
        break;
    }

    // Without a display the toolkit would abort with a message about its plugins.
    if (!hasDisplay()) {
        warn("no display to show the window on: start it in a desktop session (neither DISPLAY "
             "nor WAYLAND_DISPLAY is set)");
        return 1;
    }

    const std::string player = qarn::ownExecutableFolder() + "/libqarn-player.so";
    int status = 0;
    std::string why;
    if (!qarn::runLibraryEntry(player, "qarn_player_main", argc, argv, socketPath.c_str(), &status,
                               &why)) {
        warn("cannot load the player: " + why);
        return 1;
    }
    lock.release();
    return status;
}
