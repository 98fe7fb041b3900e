// Qarn player.
#include "app/Instance.h"
#include "platform/StandardStreams.h"

int main(int argc, char** argv) {
    // Before anything opens a file or a connection that could land on 0, 1 or 2.
    qarn::ensureStandardStreams();
    return qarn::runPlayer(argc, argv);
}
