// Small controls the main window needs that Qt has no exact match for.
#pragma once

#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

class QToolButton;

namespace qarn {

// A picture that sizes itself to its image, is transparent where the image is, and reports
// clicks and mouse moves.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setPicture(const QPixmap& picture);
    QPixmap picture() const { return m_picture; }
    // What a click, Space or Enter on it, or a reader's press action does.
    void press();
    // The dotted frame drawn while it has the keyboard focus.
    QRect focusMark() const { return rect().adjusted(1, 1, -2, -2); }
    bool focusMarkShown() const { return hasFocus() && m_keyboardFocus; }

signals:
    void clicked();
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QPixmap m_picture;
    bool m_pressed = false;
    bool m_keyboardFocus = false;
};

// A slider that repaints for a new value only when the handle moves: the position bar is set on
// every tick while playing, and a tick seldom moves its handle by a pixel.
class PositionSlider : public QSlider {
public:
    using QSlider::QSlider;

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* e) override;

private:
    QRect handleRect() const;
    QRect m_paintedHandle; // where the last paint drew the handle
};

// Where a compositor draws the window, the colour key is made of see-through pixels rather than
// a shape the compositor may ignore: laid over the whole window, this clears what it is given to
// clear after everything below has painted.
class KeyEraser : public QWidget {
public:
    explicit KeyEraser(QWidget* window);
    void setErased(const QRegion& region);
    // While the window is drawn into a picture to find its key colour.
    void setSuspended(bool on) { m_suspended = on; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QRegion m_erased;
    bool m_suspended = false;
};

// Horizontal up-down arrows with their own counter (no wrapping). Reports a step only when
// the counter actually changed, as the arrows do at their limits.
class UpDownArrows : public QWidget {
    Q_OBJECT
public:
    enum Button { btNext, btPrev };

    explicit UpDownArrows(QWidget* parent = nullptr);
    int position() const { return m_position; }
    void setPosition(int p);
    int minimum() const { return m_min; }
    int maximum() const { return m_max; }
    void setRange(int min, int max);
    QToolButton* nextButton() const { return m_next; }
    QToolButton* prevButton() const { return m_prev; }

signals:
    void clicked(qarn::UpDownArrows::Button button);

private:
    void step(int delta);
    QToolButton* m_prev;
    QToolButton* m_next;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
};

// A folder list: the current folder's path from the root, one folder a line, then its
// sub-folders. Double click or Enter enters a folder; a single click only highlights.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);
    QString directory() const { return m_directory; }
    void setDirectory(const QString& path);
    // The folder of the highlighted line (the current folder when nothing is highlighted).
    QString highlightedDirectory() const;

signals:
    void directoryChanged(const QString& path);

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void enterItem(QListWidgetItem* item);
    QString m_directory;
};

// The notification-area icon. A click is reported once the double-click time has passed
// without a second click, so a double click is only a double click; the tip takes only a text
// that differs from it and is shorter than 64 characters. Shown to a StatusNotifier host (the
// tray of KDE, waybar, GNOME's extension), it is activated instead, never double-clicked.
class PlayerTrayIcon : public QSystemTrayIcon {
    Q_OBJECT
public:
    PlayerTrayIcon(const QIcon& icon, QObject* parent);
    // Hides QSystemTrayIcon::setToolTip: every caller holds this class.
    void setToolTip(const QString& tip);
    // Shows it, to a StatusNotifier host when the session has one (as Qt chooses too).
    void showInTray();
    bool shownToStatusNotifierHost() const { return m_statusNotifier; }

signals:
    void clicked();
    void doubleClicked();
    void activatedByHost(); // a StatusNotifier host's activation: it has no double click

private:
    QTimer m_pendingClick;
    bool m_statusNotifier = false;
};

} // namespace qarn
