// File dialogs run the one way: what was chosen, and nothing of the dialog left behind.
#pragma once

#include <QStringList>

class QFileDialog;

namespace qarn {

// Runs the dialog; the files chosen, none when it was cancelled. Enter on a typed name closes
// the dialog but not its completer's list, which would stay on screen and take the next keys:
// it is closed here too.
QStringList runFileDialog(QFileDialog* dialog);

} // namespace qarn
