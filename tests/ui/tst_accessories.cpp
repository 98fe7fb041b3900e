// The calculator, notes and picture viewer windows: made on first use, shown and hidden from the
// main menu with their captions, and their own handling of keys, files and pictures.
#include "Boxes.h"
#include "FileFaults.h"
#include "TestEnv.h"

#include "core/language/Bilingual.h"
#include "core/notes/NoteText.h"
#include "core/paths/ProgramDir.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"
#include "ui/accessories/AccessoryWindows.h"
#include "ui/window/FormOfQarn.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCompleter>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <memory>

using qarn::test::shownBoxes;

namespace {

// Keeps only the text before the first tab, so anything shown after a tab in the menu item does
// not take part in the comparisons.
QString captionOf(const QAction* a) {
    return a->text().section('\t', 0, 0);
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    // A marker rather than empty bytes, so a file that cannot be read never passes for the empty
    // file that notesRoundTrip expects after Clear.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // On failure QVERIFY and QCOMPARE return only from this helper: the failure is recorded, but
    // the calling test goes on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// Builds an image of w by h pixels in one colour and returns its BMP file bytes, made in memory;
// the viewer tests write these to disk.
QByteArray bmp(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

} // namespace

// The slots run in the order they are declared and share one form, one temporary folder and the
// accessory windows it builds, so windows made, texts typed and the language chosen carry over
// from test to test; tests that switch to Russian switch back to English before they end.
class TestAccessories : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TFormOfQarn> m_form;

    QString path(const QString& name) const { return m_dir.filePath(name); }

    void typeInto(QLineEdit* field, const QString& keys) {
        for (QChar c : keys) {
            // A carriage return is sent as the Return key; every other character goes through
            // toLatin1, so only Latin-1 keys can be typed this way.
            if (c == u'\r')
                QTest::keyClick(field, Qt::Key_Return);
            else
                QTest::keyClick(field, c.toLatin1());
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        // Both help files are written before the program folder is set and the form is built, so
        // the form finds them in the program folder.
        for (const char* name : {"HelpEng.txt", "HelpRus.txt"})
            writeFile(m_dir.filePath(name), "help\r\n");
        qarn::setProgramDir(m_dir.path());
        qarn::test::recordBoxes();
        m_form = std::make_unique<TFormOfQarn>(qarn::StartupInputs{}, false);
        // The global FormOfQarn points at this form while the tests run; cleanupTestCase deletes
        // the accessory windows and sets the pointer to null before it destroys the form.
        FormOfQarn = m_form.get();
        m_form->LangCh();
    }

    void cleanupTestCase() {
        qarn::deleteAccessoryWindows();
        FormOfQarn = nullptr;
        m_form.reset();
        qarn::setProgramDir(QString());
    }

    void init() {
        shownBoxes().clear();
        // Every test starts in the C locale, because commaLocaleForTheResult sets a Russian
        // default and the expected results elsewhere use a decimal point.
        QLocale::setDefault(QLocale::c());
    }

    // Start-up builds none of them; the menu item builds each when it is first chosen.
    void windowsAreMadeOnFirstUse() {
        // Runs first, so none of the accessory windows exists yet; later tests rely on Form2 and
        // Form3 having been built by the menu.
        QVERIFY(!Form2);
        QVERIFY(!Form3);
        QVERIFY(!ImageViewerOfQarn);
        m_form->Showpicviewer1->trigger();
        QVERIFY(ImageViewerOfQarn && ImageViewerOfQarn->isVisible());
        // The viewer's menu item keeps its "Show" caption while the viewer is visible; only the
        // calculator and notes items change to "Hide".
        QCOMPARE(captionOf(m_form->Showpicviewer1), QStringLiteral("Show &pic viewer"));
        ImageViewerOfQarn->Exit1->trigger();
        QVERIFY(!ImageViewerOfQarn->isVisible());
        QVERIFY(!Form2);
        QVERIFY(!Form3);
    }

    void calculatorCaptionsFollowItsWindow() {
        m_form->Showcalc1->trigger();
        QVERIFY(Form2->isVisible());
        QCOMPARE(captionOf(m_form->Showcalc1), QStringLiteral("Hide &calc"));
        m_form->Showcalc1->trigger();
        QVERIFY(!Form2->isVisible());
        QCOMPARE(captionOf(m_form->Showcalc1), QStringLiteral("Show &calc"));
        m_form->Showcalc1->trigger();
        // Closing from the window's own Exit item must also bring the menu caption back, not only
        // the menu item itself.
        Form2->Exit1->trigger();
        QVERIFY(!Form2->isVisible());
        QCOMPARE(captionOf(m_form->Showcalc1), QStringLiteral("Show &calc"));
        m_form->Showcalc1->trigger();
        // close() returns true when the window accepted the close; the caption must follow this
        // way of hiding too.
        QVERIFY(Form2->close());
        QVERIFY(!Form2->isVisible());
        QCOMPARE(captionOf(m_form->Showcalc1), QStringLiteral("Show &calc"));
        // Shown, then the language switched: the caption follows in Russian.
        m_form->Showcalc1->trigger();
        m_form->Russian1Click();
        QCOMPARE(captionOf(m_form->Showcalc1), QStringLiteral("Спрятать &калькулятор"));
        Form2->Exit1->trigger();
        QCOMPARE(captionOf(m_form->Showcalc1), QStringLiteral("Показать &калькулятор"));
        m_form->English1Click();
    }

    void keysInTheField() {
        m_form->Showcalc1->trigger();
        QLineEdit* disp = Form2->Disp;
        disp->clear();
        // Lower-case s and e go in as S and E; "=" evaluates and lands at the caret, the start.
        typeInto(disp, "2s1e1");
        QCOMPARE(disp->text(), QStringLiteral("2S1E1"));
        typeInto(disp, "=");
        QCOMPARE(disp->text(), QStringLiteral("=1024"));
        QCOMPARE(disp->cursorPosition(), 1);
        disp->setText("2/3");
        typeInto(disp, "\r");
        // The calculator works in single precision: 2/3 as a float is 0.666666686534881591796875,
        // which prints as 0.666666686534882 at 15 significant digits.
        QCOMPARE(disp->text(), QStringLiteral("0.666666686534882"));
        // A failure keeps the field, and the "=" is not inserted.
        disp->setText("3/0");
        typeInto(disp, "=");
        QCOMPARE(disp->text(), QStringLiteral("3/0"));
        QCOMPARE(shownBoxes(), QStringList{"Floating point division by zero."});
        shownBoxes().clear();
        // An input with line breaks and a trailing operator fails and shows exactly one box; its
        // wording is not checked.
        disp->setText("1\n2+\n");
        typeInto(disp, "\r");
        QCOMPARE(shownBoxes().size(), 1);
        Form2->Exit1->trigger();
    }

    // The field shows a whole result, from its first character to its last, and the window
    // can be made wider.
    void calculatorShowsWholeResults_data() {
        QTest::addColumn<QString>("result");
        QTest::newRow("fraction") << "0.666666686534882";
        // These are float values: 1E16 as a float is 10000000272564224, and the last two rows are
        // the smallest subnormal and the largest finite float, negated, so each result has the
        // most digits the field can get.
        QTest::newRow("exponent") << "1.00000002725642E16";
        QTest::newRow("smallest, negative") << "-1.40129846432482E-45";
        QTest::newRow("largest, negative") << "-3.40282346638529E38";
    }
    void calculatorShowsWholeResults() {
        QFETCH(QString, result);
        m_form->Showcalc1->trigger();
        QLineEdit* disp = Form2->Disp;
        // The field's text area, as its style lays it out, less the 2 px it keeps on each side.
        QStyleOptionFrame frame;
        frame.initFrom(disp);
        frame.rect = disp->rect();
        frame.lineWidth = disp->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, disp);
        const QRect area = disp->style()->subElementRect(QStyle::SE_LineEditContents, &frame, disp);
        const int room =
            area.width() - disp->textMargins().left() - disp->textMargins().right() - 4;
        // The pixel width of the result in the field's own font; it must fit in the text area
        // worked out above.
        const int needed = disp->fontMetrics().horizontalAdvance(result);
        QVERIFY2(needed <= room,
                 qPrintable(QStringLiteral("%1 px of text in %2").arg(needed).arg(room)));
        // A minimum width below the maximum means the window can be widened; the field must then
        // take the window's whole new width.
        QVERIFY(Form2->minimumWidth() < Form2->maximumWidth());
        Form2->resize(Form2->width() + 100, Form2->height());
        QCOMPARE(disp->width(), Form2->width());
        Form2->Exit1->trigger();
    }

    void commaLocaleForTheResult() {
        // The Russian locale uses a comma as its decimal separator, so "2,5+1" gives "3,5" and a
        // decimal point is rejected with a box naming the text "2.".
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_form->Showcalc1->trigger();
        Form2->Disp->setText("2,5+1");
        typeInto(Form2->Disp, "\r");
        QCOMPARE(Form2->Disp->text(), QStringLiteral("3,5"));
        Form2->Disp->setText("2.5+1");
        typeInto(Form2->Disp, "\r");
        QCOMPARE(shownBoxes(), QStringList{"'2.' is not a valid floating point value."});
        Form2->Exit1->trigger();
    }

    // The help's language is the one the calculator was shown in, not a later switch.
    void helpLanguageFixedAtShow() {
        m_form->English1Click();
        m_form->Showcalc1->trigger();
        m_form->Russian1Click();
        Form2->Help1->trigger();
        // helpText(true) is the English text, the language in which the calculator was shown,
        // although the form is now in Russian.
        QCOMPARE(shownBoxes(), QStringList{TForm2::helpText(true)});
        // The English help has six lines when split at line feeds, and the Russian help has no
        // line feed at its end.
        QCOMPARE(TForm2::helpText(true).split('\n').size(), 6);
        QVERIFY(TForm2::helpText(true).startsWith("   Tarvel one edit calculator help.\n"));
        QVERIFY(!TForm2::helpText(false).endsWith('\n'));
        // Hiding and showing again fixes the help language anew, now Russian, so Help1 then shows
        // helpText(false).
        m_form->Showcalc1->trigger(); // hide
        m_form->Showcalc1->trigger(); // shown again, now in Russian
        shownBoxes().clear();
        Form2->Help1->trigger();
        QCOMPARE(shownBoxes(), QStringList{TForm2::helpText(false)});
        Form2->Exit1->trigger();
        m_form->English1Click();
    }

    void notesCaptionsFollowItsWindow() {
        m_form->Shownotes1->trigger();
        QVERIFY(Form3->isVisible());
        // A notes window shown for the first time holds the text "NoteText".
        QCOMPARE(Form3->NoteText->toPlainText(), QStringLiteral("NoteText"));
        QCOMPARE(captionOf(m_form->Shownotes1), QStringLiteral("Hide &notes"));
        Form3->NoteText->setPlainText("kept");
        Form3->Exit1->trigger();
        QVERIFY(!Form3->isVisible());
        QCOMPARE(captionOf(m_form->Shownotes1), QStringLiteral("Show &notes"));
        m_form->Shownotes1->trigger();
        QVERIFY(Form3->close());
        QCOMPARE(captionOf(m_form->Shownotes1), QStringLiteral("Show &notes"));
        m_form->Russian1Click();
        QCOMPARE(captionOf(m_form->Shownotes1), QStringLiteral("Показать &заметки"));
        m_form->Shownotes1->trigger();
        QCOMPARE(captionOf(m_form->Shownotes1), QStringLiteral("Спрятать &заметки"));
        // The memo's text survives hiding, closing and a language switch.
        QCOMPARE(Form3->NoteText->toPlainText(), QStringLiteral("kept"));
        m_form->English1Click();
        QCOMPARE(captionOf(m_form->Shownotes1), QStringLiteral("Hide &notes"));
        m_form->Shownotes1->trigger();
        QVERIFY(!Form3->isVisible());
    }

    // Opening and saving unchanged gives the same bytes: CR LF lines, bytes that are not UTF-8.
    void notesRoundTrip() {
        TForm3* notes = qarn::notesWindow();
        // The length 49 is given because the bytes hold a NUL; without it the array would stop at
        // the NUL. Four CR LF lines give four blocks, so the last line break does not show as an
        // empty fifth line.
        const QByteArray original("first\r\nno-break\xc2\xa0space\r\n\xff\xfe binary \0 nul\r\n"
                                  "\xd0\x9f\xd1\x80\xd0\xb8\r\n",
                                  49);
        writeFile(path("in.txt"), original);
        // These hooks stand in for the file dialogs; a hook that returns an empty string is taken
        // as a cancelled dialog, as at the end of this test.
        notes->chooseFileToOpen = [&] { return path("in.txt"); };
        notes->chooseFileToSave = [&] { return path("out"); };
        notes->Open1->trigger();
        QCOMPARE(notes->NoteText->document()->blockCount(), 4);
        notes->Save1->trigger();
        QVERIFY(shownBoxes().isEmpty());
        // Saved under the name as typed, without an extension.
        QCOMPARE(readAll(path("out")), original);
        // Lines typed here end in CR LF too.
        notes->NoteText->setPlainText("a\nb");
        notes->Save1->trigger();
        // Saving adds CR LF after the last line too: "a\nb" becomes "a\r\nb\r\n".
        QCOMPARE(readAll(path("out")), QByteArray("a\r\nb\r\n"));
        notes->Clear1->trigger();
        QVERIFY(notes->NoteText->toPlainText().isEmpty());
        notes->Save1->trigger();
        // An empty memo saves as an empty file, with no line break added.
        QCOMPARE(readAll(path("out")), QByteArray());
        notes->chooseFileToOpen = [] { return QString(); }; // cancelled
        notes->NoteText->setPlainText("stays");
        notes->Open1->trigger();
        QCOMPARE(notes->NoteText->toPlainText(), QStringLiteral("stays"));
    }

    // A line longer than the memo shows at once is shown in pieces and saved whole; a line
    // break typed where a piece ends is saved, and removing the break between pieces changes
    // nothing.
    void notesLongLineSavedWhole() {
        TForm3* notes = qarn::notesWindow();
        QByteArray line;
        // Numbers separated by spaces until the line is longer than twice kMaxShownLine plus 5000
        // bytes; the four blocks expected after opening are the long line's pieces and "short".
        for (int i = 0; line.size() < 2 * qarn::kMaxShownLine + 5000; ++i)
            line += QByteArray::number(i) + ' ';
        const qsizetype cut = qarn::kMaxShownLine;
        writeFile(path("long.txt"), line + "\r\nshort\r\n");
        notes->chooseFileToOpen = [&] { return path("long.txt"); };
        notes->chooseFileToSave = [&] { return path("long-saved.txt"); };
        notes->Open1->trigger();
        QCOMPARE(notes->NoteText->document()->blockCount(), 4);
        notes->Save1->trigger();
        QVERIFY(shownBoxes().isEmpty());
        QCOMPARE(readAll(path("long-saved.txt")), line + "\r\nshort\r\n");

        const QByteArray typed = line.left(cut) + "\r\n" + line.mid(cut) + "\r\nshort\r\n";
        QTextCursor cursor(notes->NoteText->document());
        // Puts the caret at offset kMaxShownLine; Return there inserts a real line break, which
        // the save must keep as CR LF at that byte.
        cursor.setPosition(int(cut));
        notes->NoteText->setTextCursor(cursor);
        QTest::keyClick(notes->NoteText, Qt::Key_Return);
        notes->Save1->trigger();
        QCOMPARE(readAll(path("long-saved.txt")), typed);
        // After Return the caret sits in the new empty block; Delete removes the break between it
        // and the next piece, and the block count and saved bytes stay the same.
        QTest::keyClick(notes->NoteText, Qt::Key_Delete);
        QCOMPARE(notes->NoteText->document()->blockCount(), 4);
        notes->Save1->trigger();
        QCOMPARE(readAll(path("long-saved.txt")), typed);
    }

    // A file with a byte order mark, opened and saved unchanged, keeps its bytes; text typed
    // into it is saved in its encoding.
    void notesKeepTheEncodingOfTheFile() {
        TForm3* notes = qarn::notesWindow();
        // "ab", "cde" in UTF-16LE with its mark.
        const QByteArray utf16("\xFF\xFE"
                               "a\0b\0\r\0\n\0c\0d\0e\0\r\0\n\0",
                               20);
        writeFile(path("wide.txt"), utf16);
        notes->chooseFileToOpen = [&] { return path("wide.txt"); };
        notes->chooseFileToSave = [&] { return path("wide-saved.txt"); };
        notes->Open1->trigger();
        QCOMPARE(notes->NoteText->toPlainText(), QStringLiteral("ab\ncde"));
        notes->Save1->trigger();
        QVERIFY(shownBoxes().isEmpty());
        QCOMPARE(readAll(path("wide-saved.txt")), utf16);
        notes->NoteText->setPlainText("\u044f");
        notes->Save1->trigger();
        // The letter U+044F in UTF-16LE is the bytes 0x4F 0x04, written here as 'O' and \x04, then
        // CR LF as 16-bit units, after the same mark.
        QCOMPARE(readAll(path("wide-saved.txt")), QByteArray("\xFF\xFEO\x04\r\0\n\0", 8));
    }

    void notesFilesThatFail() {
        TForm3* notes = qarn::notesWindow();
        QVERIFY(QDir().mkpath(path("folder")));
        QVERIFY(QDir().mkpath(path("locked")));
        // A 50 MiB file (50 << 20 bytes); opening it is expected to fail with the same message as
        // a missing file.
        writeFile(path("big.txt"), QByteArray(50 << 20, 'x'));
        writeFile(path("old.txt"), "old\r\n");
        struct Case {
            QString open;
            QString save;
            QString message;
        };
        const QList<Case> cases = {
            {path("missing.txt"), {}, "Cannot open file " + path("missing.txt")},
            {path("folder"), {}, "Cannot open file " + path("folder")},
            {path("big.txt"), {}, "Cannot open file " + path("big.txt")},
            {{}, path("nowhere/x.txt"), "Cannot create file " + path("nowhere/x.txt")},
            {{}, path("folder"), "Cannot create file " + path("folder")},
        };
        notes->NoteText->setPlainText("memo");
        for (const Case& c : cases) {
            shownBoxes().clear();
            // The lambdas capture the case by reference; that is enough because trigger() calls
            // them before the loop moves on.
            notes->chooseFileToOpen = [&] { return c.open; };
            notes->chooseFileToSave = [&] { return c.save; };
            (c.open.isEmpty() ? notes->Save1 : notes->Open1)->trigger();
            QCOMPARE(shownBoxes(), QStringList{qarn::standardErrorText(c.message)});
            // Whichever way it fails, the memo's text is left as it was.
            QCOMPARE(notes->NoteText->toPlainText(), QStringLiteral("memo"));
        }
        {
            qarn::test::ReadOnlyFolder locked(path("locked"));
            // The locked-folder case is checked only when the folder could be made read-only.
            if (locked.active()) {
                shownBoxes().clear();
                notes->chooseFileToSave = [&] { return path("locked/x.txt"); };
                notes->Save1->trigger();
                QCOMPARE(shownBoxes(),
                         QStringList{"Cannot create file " + path("locked/x.txt") + "."});
            }
        }
        // A write that fails half-way (a full disk) leaves the old file whole.
        shownBoxes().clear();
        notes->NoteText->setPlainText(QString(100000, 'n'));
        notes->chooseFileToSave = [&] { return path("old.txt"); };
        {
            // The cap is in force only inside this block, so the checks below run without it;
            // 100000 characters cannot be written under a 4096-byte limit.
            qarn::test::FileSizeCap cap(4096);
            notes->Save1->trigger();
        }
        QCOMPARE(shownBoxes(), QStringList{"Cannot create file " + path("old.txt") + "."});
        QCOMPARE(readAll(path("old.txt")), QByteArray("old\r\n"));
        // After the failed save no file ending in .tmp, hidden ones included, may be left in the
        // folder.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // A missing name typed into the open dialog reaches the window, which says it cannot open it.
    void notesDialogTakesAMissingName() {
        TForm3* notes = qarn::notesWindow();
        // A null hook makes Open1 show the real file dialog returned by OpenDialog1.
        notes->chooseFileToOpen = nullptr;
        notes->NoteText->setPlainText("memo");
        const QString missing = path("typed-missing.txt");
        QFileDialog* dialog = notes->OpenDialog1();
        // Open1 blocks in the dialog's own event loop; this single shot runs inside that loop once
        // the dialog is up and types the name with Enter.
        QTimer::singleShot(0, dialog, [&] {
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            QVERIFY(name);
            name->setText(missing);
            QTest::keyClick(name, Qt::Key_Return);
        });
        // A dialog that refuses the name keeps itself and its own message box open: both are
        // closed, so the test ends either way.
        QTimer closer;
        connect(&closer, &QTimer::timeout, this, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        // Every 200 ms any modal widget still open is closed, so the trigger below returns
        // whatever the dialog does with the name.
        closer.start(200);
        notes->Open1->trigger();
        closer.stop();
        QCOMPARE(shownBoxes(), QStringList{"Cannot open file " + missing + "."});
        QCOMPARE(notes->NoteText->toPlainText(), QStringLiteral("memo"));
    }

    // A dialog closed while its completer shows a list leaves nothing on screen that would hold
    // the keys: the window's shortcuts work at once.
    void dialogsLeaveNoListBehind_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("notes, open") << 0;
        QTest::newRow("notes, save") << 1;
        QTest::newRow("viewer, open") << 2;
    }
    void dialogsLeaveNoListBehind() {
        QFETCH(int, which);
        TForm3* notes = qarn::notesWindow();
        TImageViewerOfQarn* viewer = qarn::pictureViewer();
        notes->chooseFileToOpen = nullptr;
        notes->chooseFileToSave = nullptr;
        viewer->chooseFileToOpen = nullptr;
        QFileDialog* dialog = which == 0   ? notes->OpenDialog1()
                              : which == 1 ? notes->SaveDialog2()
                                           : viewer->OpenDialogOfIm();
        for (const char* name : {"list-a.txt", "list-b.txt", "list-a.bmp", "list-b.bmp"})
            writeFile(path(name), "x");
        bool listShown = false;
        QTimer::singleShot(0, dialog, [&] {
            dialog->setDirectory(m_dir.path());
            auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (edit && edit->completer()) {
                edit->clear();
                edit->setFocus();
                QTest::keyClicks(edit, "list-");
                // The folder's entries come from a thread of the file system model.
                const QDeadlineTimer deadline(60000);
                // Asks the completer again every 20 ms, for at most 60 seconds, until its popup is
                // visible.
                while (!listShown && !deadline.hasExpired()) {
                    edit->completer()->complete();
                    QTest::qWait(20);
                    listShown = edit->completer()->popup()->isVisible();
                }
            }
            // Closed while the list is up, as Enter on a typed name does.
            dialog->reject();
        });
        // The cast gives both branches of the conditional the same type.
        QWidget* window = which == 2 ? static_cast<QWidget*>(viewer) : notes;
        window->show();
        (which == 0 ? notes->Open1 : which == 1 ? notes->Save1 : viewer->Openpic1)->trigger();
        QVERIFY(listShown);
        // Lets deferred closes run before checking that no popup is left to take the keys.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
        window->hide();
    }

    // The too-large message is in the player's language.
    void viewerSaysAPhotoIsTooLarge() {
        TImageViewerOfQarn* viewer = qarn::pictureViewer();
        QImage small(64, 48, QImage::Format_RGB32);
        small.fill(Qt::green);
        QByteArray jpeg;
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "JPEG");
        // FF C0 marks the JPEG baseline frame header: after the marker come a two-byte length and
        // a precision byte, so the height is at offsets 5 and 6 and the width at 7 and 8, both
        // big-endian.
        const qsizetype frame = jpeg.indexOf("\xFF\xC0");
        QVERIFY(frame > 0);
        for (int at : {5, 7}) {
            // 65000 >> 8 is 253 and 65000 & 0xFF is 232, so the header claims 65000 by 65000
            // pixels while the file stays small.
            jpeg[frame + at] = char(65000 >> 8);
            jpeg[frame + at + 1] = char(65000 & 0xFF);
        }
        writeFile(path("huge.jpg"), jpeg);
        viewer->chooseFileToOpen = [&] { return path("huge.jpg"); };
        for (bool english : {true, false}) {
            english ? m_form->English1Click() : m_form->Russian1Click();
            shownBoxes().clear();
            viewer->Openpic1->trigger();
            QCOMPARE(shownBoxes(), QStringList{qarn::standardErrorText(
                                       qarn::msg::kPictureTooLarge.pick(english))});
        }
        m_form->English1Click();
    }

    void viewerKeepsThePictureOnFailure() {
        TImageViewerOfQarn* viewer = qarn::pictureViewer();
        // The upper-case extension still loads, so extensions are matched regardless of case,
        // while .png below is refused for its extension.
        writeFile(path("pic.BMP"), bmp(200, 100, Qt::red));
        writeFile(path("bad.bmp"), "BM not really");
        QString chosen = path("pic.BMP");
        viewer->chooseFileToOpen = [&] { return chosen; };
        viewer->show();
        viewer->resize(300, 300);
        viewer->Openpic1->trigger();
        QVERIFY(shownBoxes().isEmpty());
        QCOMPARE(viewer->Image->picture().size, QSize(200, 100));
        viewer->Image->resize(100, 100);
        // A 200 by 100 picture fitted into 100 by 100 keeps its aspect: scale 0.5 gives 100 by 50,
        // drawn from the top-left corner.
        QCOMPARE(viewer->Image->drawnRect(), QRect(0, 0, 100, 50));
        const struct {
            QString file;
            QString message;
        } failures[] = {
            {path("bad.bmp"), "Bitmap image is not valid"},
            {path("missing.emf"), "Cannot open file " + path("missing.emf")},
            {path("photo.png"), "Unknown picture file extension (.png)"},
        };
        for (const auto& f : failures) {
            shownBoxes().clear();
            chosen = f.file;
            viewer->Openpic1->trigger();
            QCOMPARE(shownBoxes(), QStringList{qarn::standardErrorText(f.message)});
            // Each failed open leaves the earlier picture in place.
            QCOMPARE(viewer->Image->picture().size, QSize(200, 100));
        }
        // Hidden and shown again: the same picture.
        viewer->Exit1->trigger();
        // Reopened from the main menu after Exit, the viewer still holds the same picture.
        m_form->Showpicviewer1->trigger();
        QCOMPARE(viewer->Image->picture().size, QSize(200, 100));
        shownBoxes().clear();
        viewer->Help1->trigger();
        QCOMPARE(shownBoxes(),
                 QStringList{"Image Viewer Of Qarn player \nIt's only opens pictures\n"
                             "Open in file->open pic"});
        viewer->hide();
    }
};

// QTEST_MAIN creates the application object the widgets need and runs the private slots in
// declaration order.
QTEST_MAIN(TestAccessories)
#include "tst_accessories.moc"
