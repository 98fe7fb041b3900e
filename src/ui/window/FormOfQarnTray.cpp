// Tray, minimize and restore, activation, and the playlist shown or hidden by hand.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/theme/ThemeLayout.h"
#include "ui/ErrorBox.h"

#include <QAction>
#include <QLabel>
#include <QListView>
#include <QSlider>

namespace {

int bottomOf(const QWidget* w) {
    return w->y() + w->height();
}

void setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

bool TFormOfQarn::trayHoldsTheWindow() const {
    return TrayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void TFormOfQarn::TrayMinimize() {
    if (trayHoldsTheWindow()) {
        // Hidden, not iconified: asking the window manager first would race with the hiding.
        m_inTray = true;
        hide();
    } else if (!(windowState() & Qt::WindowMinimized)) {
        // Without a tray the window stays in the taskbar, or nothing would be left to restore it.
        setWindowState(windowState() | Qt::WindowMinimized);
    }
    noteMinimizedState();
}

void TFormOfQarn::TrayRestore() {
    m_inTray = false;
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    noteMinimizedState();
}

void TFormOfQarn::noteMinimizedState() {
    const bool minimized = m_inTray || (windowState() & Qt::WindowMinimized);
    if (minimized == m_minimized)
        return;
    m_minimized = minimized;
    if (minimized)
        qarn::guarded([&] { ApplicationEvents1Minimize(); });
    else
        qarn::guarded([&] { ApplicationEvents1Restore(); });
}

void TFormOfQarn::Minimize1Click() {
    if (IsMinimized) {
        setMenuCaption(Minimize1, qarn::msg::kMinimizeCaption.pick(GetLanguage()));
        TrayRestore();
    } else {
        TrayMinimize();
    }
}

void TFormOfQarn::ApplicationEvents1Minimize() {
    setMenuCaption(Minimize1, qarn::msg::kRestoreCaption.pick(GetLanguage()));
    IsMinimized = !IsMinimized;
}

void TFormOfQarn::ApplicationEvents1Restore() {
    setMenuCaption(Minimize1, qarn::msg::kMinimizeCaption.pick(GetLanguage()));
    IsMinimized = !IsMinimized;
}

void TFormOfQarn::ApplicationEvents1Activate() {
    AppActive = true;
    setTextColour(Label1, QColor(255, 0, 0));
    if (Hideplaylistifinactive1->isChecked() && PlayList->isHidden()) {
        PlayList->show();
        PlayList->move(PlayList->x(),
                       qarn::playListTopOnActivation(bottomOf(TrackBar1), bottomOf(Label1),
                                                     bottomOf(RepeatF)));
        setAutoSize(true);
    }
}

void TFormOfQarn::ApplicationEvents1Deactivate() {
    AppActive = false;
    setTextColour(Label1, QColor(128, 0, 0));
    if (Hideplaylistifinactive1->isChecked() && !PlayList->isHidden()) {
        // The window keeps its size.
        PlayList->hide();
        setAutoSize(false);
    }
}

void TFormOfQarn::Playlist1Click() {
    if (PlayList->isHidden()) {
        setAutoSize(true);
        PlayList->show();
        return;
    }
    PlayList->hide();
    setAutoSize(false);
    // The new size is the window's outer size, its frame included.
    const QSize frame = frameGeometry().size() - size();
    const int outerHeight = qarn::heightWithoutPlayList(frameGeometry().height(),
                                                        PlayList->height(), TrackBar1->height());
    const int outerWidth = Image1->x() + Image1->width();
    setFixedSize(qMax(1, outerWidth - frame.width()), qMax(1, outerHeight - frame.height()));
}

// This one only flips its tick; the tick reaches the settings file at close.
void TFormOfQarn::Hideplaylistifinactive1Click() {}

// Only the tick flips: this platform has no taskbar Start button to write the file name on.
void TFormOfQarn::Showfilenameostartbutton1Click() {}
