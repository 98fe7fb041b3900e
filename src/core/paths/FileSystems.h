// Which mounted file systems hold real files, and which paths lie inside a tree.
#pragma once

#include <QByteArrayView>
#include <QPair>
#include <QSet>
#include <QStringView>

namespace qarn {

// The kernel's own views (processes, devices, control groups...): walking them finds no media
// and leads back into the real tree through links such as /proc/<pid>/cwd.
bool isPseudoFileSystem(QByteArrayView type);

// The devices (major, minor) of the pseudo file systems in the text of /proc/self/mountinfo.
using DeviceNumber = QPair<quint32, quint32>;
QSet<DeviceNumber> pseudoFileSystemDevices(QByteArrayView mountInfo);

// True when path is root or lies under it; both absolute and without "." or ".." parts.
bool isInsideTree(QStringView root, QStringView path);

} // namespace qarn
