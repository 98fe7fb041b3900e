// The media files inside a folder and its sub-folders.
#pragma once

#include <QString>
#include <QStringList>

namespace qarn {

// Every file under folder whose name the open dialog lists as media, in name order, a
// sub-folder's files at the sub-folder's place. Only real files: the kernel's pseudo file
// systems (/proc, /sys, /dev) are not entered. Links are followed only to what lies inside the
// folder, and a folder is entered once, so a link loop ends; what cannot be read is passed over.
// At most maxFiles are returned.
QStringList mediaFilesUnder(const QString& folder, qsizetype maxFiles = 100000);

} // namespace qarn
