// What assistive technology (a screen reader through AT-SPI) is told about the window's own
// controls: a picture that acts as a button is a push button named by its hint, and a bar whose
// number means nothing to a listener reads its value in words.
#pragma once

#include <QString>

#include <functional>

class QAbstractSlider;
class QWidget;

namespace qarn {

// Set on a picture button another lies over: a reader passes it by.
inline constexpr char kCoveredProperty[] = "qarnCovered";

// Before any window is shown; later calls do nothing.
void installAccessibleControls();
// The words for the bar's value, asked for only when a reader reads it (never on a tick).
void setSpokenValue(QAbstractSlider* slider, std::function<QString(int)> say);
// Tells a reader the control's name changed (a button now doing the other thing).
void announceNameChange(QWidget* control);

} // namespace qarn
