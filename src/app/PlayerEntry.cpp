// The player library's entry, called by the launcher once it holds the instance lock.
#include "app/Instance.h"

#include <QtGlobal>

extern "C" Q_DECL_EXPORT int qarn_player_main(int argc, char** argv, const char* socketPath) {
    return qarn::runPlayer(argc, argv, socketPath);
}
