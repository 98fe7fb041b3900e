/*
 * Runs a file dialog modally, returns the files chosen, and hides any completer popup still
 * visible once it closes.
 */
#include "ui/FileDialogs.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QFileDialog>

namespace qarn {

QStringList runFileDialog(QFileDialog* dialog) {
    // A cancelled dialog gives an empty list, never the dialog's earlier selection.
    const QStringList chosen =
        dialog->exec() == QDialog::Accepted ? dialog->selectedFiles() : QStringList();
    for (QCompleter* completer : dialog->findChildren<QCompleter*>())
        if (completer->popup() && completer->popup()->isVisible())
            completer->popup()->hide();
    return chosen;
}

} // namespace qarn
