// The settings folder on this system: deciding it at start, making it before a save.
#pragma once

#include <QString>

namespace qarn {

// True when files may be created in dir: the system allows it and the folder's mode grants
// writing to someone. A folder of mode 0555 counts as read-only even for root, who could
// otherwise write anywhere; that is how an installed copy's folder is told from a private one.
bool folderWritable(const QString& dir);

// The settings folder for a program in programDir, from the environment ($XDG_CONFIG_HOME,
// $HOME, else the password database's home).
QString chooseSettingsDir(const QString& programDir);

// Makes the settings folder dir when it is missing (mode 0700, and any missing parent 0700).
// Throws FileError when it cannot, or when dir names something that is not a folder.
void prepareSettingsDir(const QString& dir);

} // namespace qarn
