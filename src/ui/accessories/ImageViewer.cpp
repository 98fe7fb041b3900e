// The picture viewer window.
#include "ui/accessories/ImageViewer.h"

#include "core/language/Bilingual.h"
#include "platform/Memory.h"
#include "ui/ErrorBox.h"
#include "ui/FileDialogs.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QVBoxLayout>

namespace qarn {

PictureArea::PictureArea(QWidget* parent) : QWidget(parent) {}

// The picture is moved in and the cached scaled copy dropped, so the next paint scales from the
// new image.
void PictureArea::setPicture(Picture picture) {
    m_picture = std::move(picture);
    m_scaled = QImage();
    // The old picture's pixels (tens of MB for a photo or a metafile) go back to the system.
    releaseFreedMemory();
    update();
}

// Anchored at the top-left: icons keep their own size, other kinds take scaledPictureSize of the
// picture within the widget; empty when there is no picture.
QRect PictureArea::drawnRect() const {
    if (m_picture.isNull())
        return {};
    if (m_picture.kind == PictureKind::Icon)
        return {QPoint(0, 0), m_picture.size};
    return {QPoint(0, 0), scaledPictureSize(m_picture.size, size())};
}

// Non-icons are drawn from m_scaled, which is rebuilt only when the target size changes, so
// repaints at an unchanged size reuse it.
void PictureArea::paintEvent(QPaintEvent*) {
    const QRect target = drawnRect();
    if (target.isEmpty())
        return;
    QPainter painter(this);
    if (m_picture.kind == PictureKind::Icon) {
        painter.drawImage(target.topLeft(), m_picture.image);
        return;
    }
    if (m_scaled.size() != target.size())
        m_scaled =
            m_picture.image.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target.topLeft(), m_scaled);
}

} // namespace qarn

TImageViewerOfQarn::TImageViewerOfQarn(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("ImageViewerOfQarn");
    setWindowTitle(QStringLiteral("Image Viewer Of Qarn"));
    setGeometry(204, 213, 223, 229);

    MainMenuImager = new QMenuBar(this);
    MainMenuImager->setObjectName("MainMenuImager");
    // The bar belongs to this window, also on desktops with a global menu.
    MainMenuImager->setNativeMenuBar(false);
    File1 = MainMenuImager->addMenu(QStringLiteral("&File"));
    Openpic1 = File1->addAction(QStringLiteral("&Open pic"));
    Exit1 = File1->addAction(QStringLiteral("E&xit"));
    // Help sits on the bar itself; adding it to the window too keeps F1 working in the window.
    Help1 = MainMenuImager->addAction(QStringLiteral("Help"));
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    addAction(Help1);

    Image = new qarn::PictureArea(this);
    Image->setObjectName("Image");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // As the layout's menu bar it sits above the picture area, which takes all the remaining
    // space.
    layout->setMenuBar(MainMenuImager);
    layout->addWidget(Image);

    // Each handler runs inside guarded, so a failure such as an unreadable file is shown in the
    // error box instead of escaping the slot.
    auto click = [this](QAction* a, void (TImageViewerOfQarn::*handler)()) {
        connect(a, &QAction::triggered, this,
                [this, handler] { qarn::guarded([&] { (this->*handler)(); }); });
    };
    click(Openpic1, &TImageViewerOfQarn::Openpic1Click);
    click(Exit1, &TImageViewerOfQarn::Exit1Click);
    click(Help1, &TImageViewerOfQarn::Help1Click);
}

// Made on first use and then reused, so the folder the user last visited carries over to the next
// open.
QFileDialog* TImageViewerOfQarn::OpenDialogOfIm() {
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this, QStringLiteral("Open picture in Qarn player"));
        // Any name may be typed: a missing file is reported when it is read.
        m_openDialog->setFileMode(QFileDialog::AnyFile);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setNameFilter(
            QStringLiteral("All images (*.bmp *.jpg *.jpeg *.ico *.emf *.wmf)"));
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setSizeGripEnabled(true);
    }
    return m_openDialog;
}

QString TImageViewerOfQarn::helpText() {
    return QStringLiteral("Image Viewer Of Qarn player \nIt's only opens pictures\n"
                          "Open in file->open pic");
}

// When chooseFileToOpen is set it replaces the dialog; an empty name from either loads nothing.
void TImageViewerOfQarn::Openpic1Click() {
    QString fileName;
    if (chooseFileToOpen) {
        fileName = chooseFileToOpen();
    } else {
        fileName = qarn::runFileDialog(OpenDialogOfIm()).value(0);
    }
    if (!fileName.isEmpty())
        loadFile(fileName);
}

// PictureTooLarge becomes a PictureError carrying the message in the window's language; other
// failures pass to the guarded caller, and the shown picture stays.
void TImageViewerOfQarn::loadFile(const QString& fileName) {
    try {
        Image->setPicture(qarn::loadPicture(fileName));
    } catch (const qarn::PictureTooLarge&) {
        throw qarn::PictureError(qarn::msg::kPictureTooLarge.pick(IsEnglish).toStdString());
    }
}

void TImageViewerOfQarn::Help1Click() {
    qarn::showMessage(helpText());
}

// Only hidden: the window and its picture remain for the next show.
void TImageViewerOfQarn::Exit1Click() {
    hide();
}
