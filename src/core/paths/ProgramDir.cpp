// The program folder.
#include "core/paths/ProgramDir.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace qarn {

namespace {
// Empty means no override, so setProgramDir with an empty string goes back to the executable's
// folder.
QString g_override;
}

QString programDir() {
    return g_override.isEmpty() ? QCoreApplication::applicationDirPath() : g_override;
}

void setProgramDir(const QString& dir) {
    g_override = dir;
}

QString programFilePath() {
    // Only the executable's file name is kept and joined to programDir(), so an override moves
    // this path too.
    return programFile(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

QString programFile(const QString& name) {
    return programDir() + '/' + name;
}

} // namespace qarn
