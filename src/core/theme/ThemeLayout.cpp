// The theme's layout arithmetic.
#include "core/theme/ThemeLayout.h"

namespace qarn {

namespace {

// One past the control's last column, unlike QRect::right(): for x 10 and width 20 this gives 30
// where right() gives 29, so a control moved to it touches without overlapping.
int rightOf(const QRect& r) {
    return r.x() + r.width();
}
int bottomOf(const QRect& r) {
    return r.y() + r.height();
}

} // namespace

PanelGeometry layOutPanel(PanelGeometry g, int space) {
    g.label1.moveLeft(rightOf(g.trackBar1));
    g.play.moveLeft(space);
    g.pause.moveTopLeft(g.play.topLeft());
    g.stop.moveLeft(rightOf(g.play) + space);
    g.cdEject.moveLeft(rightOf(g.stop) + space);
    g.eject.moveLeft(rightOf(g.cdEject) + space);
    g.tracks.moveLeft(rightOf(g.eject) + space);
    g.exity.moveLeft(rightOf(g.tracks) + space);
    // The bar moves down only after the label has taken its left edge; the label keeps its own
    // top.
    g.trackBar1.moveTop(bottomOf(g.play));
    const int underLabel = bottomOf(g.label1) + 12;
    // The lower of the two wins: with the bar ending at 60 and the label at 40 the list starts at
    // 60, with the label ending at 55 it starts at 67.
    g.playList.moveTop(bottomOf(g.trackBar1) >= underLabel ? bottomOf(g.trackBar1) : underLabel);
    g.image1.moveLeft(rightOf(g.label1) + 1);
    // repeatT only moves sideways below, so its top here is still the theme's.
    g.volumeT.moveTopLeft({rightOf(g.image1) + 1, g.repeatT.y()});
    g.trackBar2.moveLeft(rightOf(g.volumeT) + 2);
    g.trackBar3.moveLeft(rightOf(g.volumeT) + 2);
    // Half the volume icon's height above its top: top 20 and height 16 give 12.
    g.trackBar3.moveTop(g.volumeT.y() - g.volumeT.height() / 2);
    g.repeatT.moveLeft(g.image1.x());
    g.repeatF.moveLeft(g.image1.x());
    g.minimity.moveTopLeft({g.volumeT.x(), g.image1.y()});
    return g;
}

QSize panelSizeFor(const PanelGeometry& g) {
    QRect box;
    // A default QRect is null, and uniting with it yields the other rectangle; the two sliders are
    // left out.
    for (const QRect& r :
         {g.play, g.pause, g.stop, g.cdEject, g.eject, g.tracks, g.exity, g.trackBar1, g.label1,
          g.image1, g.repeatT, g.repeatF, g.volumeT, g.minimity, g.playList})
        box |= r;
    // Measured from the panel's corner, so empty space above or left of the controls counts, and
    // negative extents give 0.
    return {qMax(0, rightOf(box)), qMax(0, bottomOf(box))};
}

int playListTopOnActivation(int trackBarBottom, int labelBottom, int repeatBottom) {
    if (trackBarBottom < labelBottom)
        return labelBottom;
    // Bar 50, label 40, repeat 60 gives 65.
    if (trackBarBottom < repeatBottom)
        return repeatBottom + 5;
    return trackBarBottom;
}

int heightWithoutPlayList(int outerHeight, int playListHeight, int trackBarHeight) {
    return outerHeight - playListHeight + trackBarHeight;
}

} // namespace qarn
