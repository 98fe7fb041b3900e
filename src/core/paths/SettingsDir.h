// Where the settings file and "Last.qpl" live: beside the program when the user may write
// there, else in the user's configuration folder.
#pragma once

#include <QString>

namespace qarn {

// The folder for the settings and the last playlist. A program folder that may be written is
// used as it is; otherwise $XDG_CONFIG_HOME/qarn-player, or ~/.config/qarn-player when that
// variable is unset, empty or relative (such a value is to be ignored). With no home either, the
// program folder stays, and its save fails with the usual message.
QString settingsFolderFor(const QString& programDir, bool programDirWritable,
                          const QString& xdgConfigHome, const QString& home);

// The folder chosen at start; the program folder until something sets it.
QString settingsDir();
void setSettingsDir(const QString& dir);

// The path of a file in that folder.
QString settingsFile(const QString& name);

} // namespace qarn
