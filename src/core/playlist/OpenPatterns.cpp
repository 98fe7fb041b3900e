// The open dialog's media patterns and the name order used for a dropped folder.
#include "core/playlist/OpenPatterns.h"

namespace qarn {

const QStringList& openDialogMediaPatterns() {
    static const QStringList patterns{"*.mp3", "*.wav",  "*.wma", "*.mid",
                                      "*.avi", "*.mpeg", "*.wmv"};
    return patterns;
}

bool isOpenDialogMedia(const QString& fileName) {
    for (const QString& p : openDialogMediaPatterns()) {
        const QStringView ext = QStringView(p).mid(1); // ".mp3"
        if (fileName.size() > ext.size() && fileName.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool nameOrderLess(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace qarn
