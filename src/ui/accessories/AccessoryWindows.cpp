// The accessory windows made on first use.
#include "ui/accessories/AccessoryWindows.h"

#include "ui/Windows.h"

namespace qarn {

namespace {} // namespace

// Made on the first call only and kept in the shared global, so every later call returns the same
// window.
TForm2* calcWindow() {
    if (!Form2)
        Form2 = new TForm2;
    return Form2;
}

TForm3* notesWindow() {
    if (!Form3)
        Form3 = new TForm3;
    return Form3;
}

TImageViewerOfQarn* pictureViewer() {
    if (!ImageViewerOfQarn)
        ImageViewerOfQarn = new TImageViewerOfQarn;
    return ImageViewerOfQarn;
}

// Each pointer is nulled after its delete, so a later getter makes a new window instead of
// returning a freed one.
void deleteAccessoryWindows() {
    delete ImageViewerOfQarn;
    ImageViewerOfQarn = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
}

} // namespace qarn
