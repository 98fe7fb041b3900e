// The picture viewer window: a menu bar and a picture scaled to the window.
#pragma once

#include "ui/accessories/pictures/PictureLoader.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QFileDialog;
class QMenu;
class QMenuBar;

namespace qarn {
// The picture area: draws the picture, scaled again on every resize.
class PictureArea : public QWidget {
    Q_OBJECT
public:
    explicit PictureArea(QWidget* parent = nullptr);
    void setPicture(Picture picture);
    const Picture& picture() const { return m_picture; }
    // Where the picture is drawn in the area now; empty when nothing is.
    QRect drawnRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Picture m_picture;
    QImage m_scaled; // the bitmap at its drawn size, made again when the size changes
};
} // namespace qarn

class TImageViewerOfQarn : public QWidget {
    Q_OBJECT
public:
    explicit TImageViewerOfQarn(QWidget* parent = nullptr);

    QMenuBar* MainMenuImager = nullptr;
    QMenu* File1 = nullptr;
    QAction* Openpic1 = nullptr;
    QAction* Exit1 = nullptr;
    QAction* Help1 = nullptr;
    qarn::PictureArea* Image = nullptr;
    // Made on first use.
    QFileDialog* OpenDialogOfIm();
    // What the dialog asks the user (an empty name: cancelled); tests put their answers here.
    std::function<QString()> chooseFileToOpen;
    // The player's language, set by the main window, for the viewer's own messages.
    bool IsEnglish = true;

    static QString helpText();

    void Openpic1Click();
    void Help1Click();
    void Exit1Click();
    // Reads the file completely and shows it; on failure the shown picture stays and
    // qarn::PictureError carries the message.
    void loadFile(const QString& fileName);

private:
    QFileDialog* m_openDialog = nullptr;
};
