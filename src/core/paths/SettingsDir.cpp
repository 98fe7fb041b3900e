// Where the settings file and the last playlist live.
#include "core/paths/SettingsDir.h"

#include "core/paths/ProgramDir.h"

namespace qarn {

namespace {
QString g_settingsDir;
}

QString settingsFolderFor(const QString& programDir, bool programDirWritable,
                          const QString& xdgConfigHome, const QString& home) {
    // Only absolute values count. A relative XDG_CONFIG_HOME falls through to the home folder, and
    // a relative or empty home keeps the program folder.
    if (programDirWritable)
        return programDir;
    QString base;
    if (xdgConfigHome.startsWith('/'))
        base = xdgConfigHome;
    else if (home.startsWith('/'))
        base = home + QStringLiteral("/.config");
    else
        return programDir;
    // Trailing slashes are cut, so "/cfg//" gives "/cfg/qarn-player". A lone "/" is kept.
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    return base + QStringLiteral("/qarn-player");
}

QString settingsDir() {
    // An empty override falls back to the program folder, so nothing needs to be set when the
    // program folder is used.
    return g_settingsDir.isEmpty() ? programDir() : g_settingsDir;
}

void setSettingsDir(const QString& dir) {
    g_settingsDir = dir;
}

QString settingsFile(const QString& name) {
    return settingsDir() + '/' + name;
}

} // namespace qarn
