// Where a theme puts the main panel's controls, and the window arithmetic of the playlist
// commands. Right edge means left + width, bottom edge top + height.
#pragma once

#include <QRect>
#include <QSize>

namespace qarn {

// The controls a theme places, as rectangles in the main panel (whose own parent starts at the
// same corner, so the two sliders share its coordinates).
struct PanelGeometry {
    QRect play, pause, stop, cdEject, eject, tracks, exity;
    QRect trackBar1, label1;
    QRect image1, repeatT, repeatF, volumeT, minimity;
    QRect playList;
    QRect trackBar2, trackBar3;
};

// The theme's layout, each step using what the steps before it left: the label after the
// position bar; the button row from `space`, each button `space` after the one before; the
// bar under the Play button; the playlist under the bar, or 12 below the label when that is
// lower; the small icons after the label; the two sliders after the volume icon. Sizes and
// whatever is not named keep their values.
PanelGeometry layOutPanel(PanelGeometry g, int space);

// The smallest panel that holds every control it carries.
QSize panelSizeFor(const PanelGeometry& g);

// Where the playlist comes back on activation: under the label (its bottom `labelBottom`) when
// the bar ends above it, 5 under the repeat icon when the bar ends above that, else under the bar.
int playListTopOnActivation(int trackBarBottom, int labelBottom, int repeatBottom);

// The window's outer height once the playlist is hidden by hand.
int heightWithoutPlayList(int outerHeight, int playListHeight, int trackBarHeight);

} // namespace qarn
