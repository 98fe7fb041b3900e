// The four accessory windows. The About box is made at start; the calculator, the notes and
// the picture viewer are made the first time they are asked for, so start-up does not pay for
// them.
#pragma once

#include "ui/accessories/AboutQarn.h"
#include "ui/accessories/Calculator.h"
#include "ui/accessories/ImageViewer.h"
#include "ui/accessories/Notes.h"

namespace qarn {

// Each makes its window, hidden, on the first call; Form2, Form3 and ImageViewerOfQarn
// (ui/Windows.h) stay null until then.
TForm2* calcWindow();
TForm3* notesWindow();
TImageViewerOfQarn* pictureViewer();
// At the end of the program: the windows made so far, deleted, their pointers null.
void deleteAccessoryWindows();

} // namespace qarn
