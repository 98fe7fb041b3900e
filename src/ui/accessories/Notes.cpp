// The notes window.
#include "ui/accessories/Notes.h"

#include "core/notes/NoteText.h"
#include "platform/Files.h"
#include "ui/ErrorBox.h"
#include "ui/FileDialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

#include <stdexcept>

namespace {

// Shared by the open and save dialogs, so both offer the same two filters.
const QStringList kNoteFilters = {QStringLiteral("Text (*.txt)"), QStringLiteral("All files (*)")};

// Puts the file name into the message's %1 and throws it as std::runtime_error. For example,
// "Cannot open file %1" with "a.txt" becomes "Cannot open file a.txt", so callers see the window's
// wording rather than the file layer's.
[[noreturn]] void fail(const char* message, const QString& fileName) {
    throw std::runtime_error(QString::fromLatin1(message).arg(fileName).toStdString());
}

// The memo, telling the window about a press after handling it itself (the caret moves first).
class NoteMemo : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;
    std::function<void(QMouseEvent*)> pressed;

protected:
    // The base handler runs first, so the caret has already moved when pressed runs; the callback
    // may then hand the pointer to the window manager.
    void mousePressEvent(QMouseEvent* e) override {
        QPlainTextEdit::mousePressEvent(e);
        if (pressed)
            pressed(e);
    }
};

// value(0) on an empty list gives an empty QString, which both click handlers read as cancel.
QString runDialog(QFileDialog* dialog) {
    return qarn::runFileDialog(dialog).value(0);
}

} // namespace

// Qt::Window makes it a top-level window even when it has a parent.
TForm3::TForm3(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName("Form3");
    setWindowTitle(QStringLiteral("Notes"));
    setGeometry(313, 111, 825, 602);

    auto* memo = new NoteMemo(this);
    NoteText = memo;
    NoteText->setObjectName("NoteText");
    // Without wrapping, long lines are instead cut into pieces by splitLongLines when a file is
    // opened, and m_breaks records where.
    NoteText->setLineWrapMode(QPlainTextEdit::NoWrap);
    NoteText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NoteText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    NoteText->setPlainText(QStringLiteral("NoteText"));
    memo->pressed = [this](QMouseEvent* e) { NoteTextMouseDown(e); };
    // Every edit reports where it starts and how many characters went and came, so m_breaks
    // follows the text; saving relies on these positions to rejoin the pieces.
    connect(NoteText->document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                qarn::moveNoteBreaks(m_breaks, position, removed, added);
            });
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(NoteText);

    PopupMenu1 = new QMenu(this);
    File1 = PopupMenu1->addMenu(QStringLiteral("&File"));
    Open1 = File1->addAction(QStringLiteral("&Open"));
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    Save1 = File1->addAction(QStringLiteral("&Save"));
    Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    Clear1 = File1->addAction(QStringLiteral("C&lear"));
    Clear1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    Help1 = PopupMenu1->addAction(QStringLiteral("&Help"));
    Help1->setShortcut(QKeySequence(Qt::Key_F1));
    Exit1 = PopupMenu1->addAction(QStringLiteral("E&xit"));
    // The menu is only ever a popup, so the actions are added to the memo for their shortcuts to
    // work; WidgetShortcut limits them to when the memo has focus.
    for (QAction* a : {Open1, Save1, Clear1, Help1, Exit1}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        NoteText->addAction(a);
    }
    // Replaces the memo's standard edit menu with PopupMenu1, shown at the click in screen
    // coordinates.
    NoteText->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(NoteText, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(NoteText->mapToGlobal(at)); });
    // Handlers run inside qarn::guarded rather than directly, so the runtime_error from openFile
    // or saveFile goes to guarded instead of the event loop.
    auto click = [this](QAction* a, void (TForm3::*handler)()) {
        connect(a, &QAction::triggered, this,
                [this, handler] { qarn::guarded([&] { (this->*handler)(); }); });
    };
    click(Open1, &TForm3::Open1Click);
    click(Save1, &TForm3::Save1Click);
    click(Clear1, &TForm3::Clear1Click);
    click(Exit1, &TForm3::Exit1Click);
    // Help1 does nothing, but its F1 is taken so the press goes nowhere else.
}

// Created once, with this window as parent, and kept in m_openDialog, so the next opening starts
// where the last one left off.
QFileDialog* TForm3::OpenDialog1() {
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(this);
        // Any name may be typed: the window says what cannot be opened, in its own words.
        m_openDialog->setFileMode(QFileDialog::AnyFile);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setNameFilters(kNoteFilters);
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        // Adds hidden files to the listing while keeping the dialog's other filters.
        m_openDialog->setFilter(m_openDialog->filter() | QDir::Hidden);
        m_openDialog->setSizeGripEnabled(true);
    }
    return m_openDialog;
}

QFileDialog* TForm3::SaveDialog2() {
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(this);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setNameFilters(kNoteFilters);
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        // The name is taken as typed: no extension added, and replacing asks nothing.
        m_saveDialog->setDefaultSuffix(QString());
        m_saveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    }
    return m_saveDialog;
}

void TForm3::Open1Click() {
    // A test-set chooser replaces the dialog entirely; either way, an empty name opens nothing.
    const QString fileName = chooseFileToOpen ? chooseFileToOpen() : runDialog(OpenDialog1());
    if (!fileName.isEmpty())
        openFile(fileName);
}

void TForm3::Save1Click() {
    const QString fileName = chooseFileToSave ? chooseFileToSave() : runDialog(SaveDialog2());
    if (!fileName.isEmpty())
        saveFile(fileName);
}

void TForm3::openFile(const QString& fileName) {
    QByteArray bytes;
    try {
        // Any FileError is turned into the window's own message, before the memo is touched.
        bytes = qarn::readRegularFile(fileName, kMaxNoteFileBytes);
    } catch (const qarn::FileError&) {
        fail("Cannot open file %1", fileName);
    }
    // The detected encoding decodes the bytes now and is kept, so saving writes the file back in
    // it.
    const qarn::NoteEncoding encoding = qarn::noteEncodingOf(bytes);
    const qarn::ShownNoteText shown = qarn::splitLongLines(qarn::noteTextFromFile(bytes, encoding));
    NoteText->setPlainText(shown.text);
    // Assigned after setPlainText, because replacing the text emits contentsChange; assigning
    // earlier would let moveNoteBreaks shift the new breaks as if the whole text were an edit.
    m_breaks = shown.breaks;
    m_encoding = encoding;
}

void TForm3::saveFile(const QString& fileName) const {
    // The raw text keeps what plain text would change (no-break spaces); blocks are separated by
    // the paragraph separator.
    QString text = NoteText->document()->toRawText();
    // Blocks come separated by QChar::ParagraphSeparator, so they are turned into '\n' before the
    // lines are rejoined and encoded.
    text.replace(QChar::ParagraphSeparator, u'\n');
    try {
        // The display breaks are removed first, so a line shown in several pieces is written as
        // the one line it came from.
        qarn::writeFileAtomically(
            fileName, qarn::noteFileFromText(qarn::joinLongLines(text, m_breaks), m_encoding));
    } catch (const qarn::FileError&) {
        fail("Cannot create file %1", fileName);
    }
}

void TForm3::Clear1Click() {
    // Clearing is an edit like any other: contentsChange adjusts m_breaks, and m_encoding is kept
    // for the next save.
    NoteText->clear();
}

void TForm3::Exit1Click() {
    // Hiding sends no close event, so the signal is emitted here as well as from FormClose.
    hide();
    emit hiddenByItself();
}

void TForm3::FormClose() {
    emit hiddenByItself();
}

// Whatever FormClose throws is caught by guarded, and the close is accepted in every case.
void TForm3::closeEvent(QCloseEvent* e) {
    qarn::guarded([&] { FormClose(); });
    e->accept();
}

// Only a left press drags the window. With no native handle, or when the platform refuses
// startSystemMove, it stays an ordinary memo click.
void TForm3::NoteTextMouseDown(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton)
        return;
    QWindow* window = windowHandle();
    if (!window || !window->startSystemMove())
        return;
    // The window manager has the pointer now: the memo must not go on selecting when the
    // button comes up elsewhere.
    QMouseEvent release(QEvent::MouseButtonRelease, e->position(), e->globalPosition(),
                        Qt::LeftButton, Qt::NoButton, e->modifiers());
    // Sent straight to the viewport, which receives the memo's mouse input, with no buttons left
    // held.
    QCoreApplication::sendEvent(NoteText->viewport(), &release);
}
