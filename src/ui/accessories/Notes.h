// The notes window: one memo whose context menu opens, saves and clears text files.
#pragma once

#include "core/notes/NoteText.h"

#include <QWidget>

#include <functional>

class QAction;
class QFileDialog;
class QMenu;
class QMouseEvent;
class QPlainTextEdit;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    explicit TForm3(QWidget* parent = nullptr);

    QPlainTextEdit* NoteText = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* File1 = nullptr;
    QAction* Open1 = nullptr;
    QAction* Save1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Help1 = nullptr;
    QAction* Exit1 = nullptr;
    // Made on first use.
    QFileDialog* OpenDialog1();
    QFileDialog* SaveDialog2();
    // What the dialogs ask the user (an empty name: cancelled); tests put their answers here.
    std::function<QString()> chooseFileToOpen;
    std::function<QString()> chooseFileToSave;

    // Files larger than this are refused with the open message: a memo of more text would
    // hold the window up for seconds.
    static constexpr qint64 kMaxNoteFileBytes = 8LL << 20;

    void Open1Click();
    void Save1Click();
    void Clear1Click();
    void Exit1Click();
    void FormClose();
    void NoteTextMouseDown(QMouseEvent* e);

    // The memo's lines from a file, or into one; std::runtime_error with the window's message,
    // the memo and the old file unchanged.
    void openFile(const QString& fileName);
    void saveFile(const QString& fileName) const;

signals:
    // Hidden by its own menu or its close button, not by the main window's menu.
    void hiddenByItself();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // The encoding of the file last opened; saving writes the memo in it again.
    qarn::NoteEncoding m_encoding = qarn::NoteEncoding::Utf8;
    // Where the memo shows a long line in pieces: the breaks saving leaves out, moved by edits.
    QList<qsizetype> m_breaks;
    QFileDialog* m_openDialog = nullptr;
    QFileDialog* m_saveDialog = nullptr;
};
