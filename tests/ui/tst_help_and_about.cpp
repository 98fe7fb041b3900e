// The help panel inside the main window and the About box with its links.
#include "TestEnv.h"

#include "core/paths/ProgramDir.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"
#include "ui/accessories/AboutQarn.h"
#include "ui/window/FormOfQarn.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QUrl>

#include <memory>

namespace {

QStringList g_errors;
// Collects every text the error-box hook receives; nothing clears it during the run, so the final
// check in cleanupTestCase covers all test functions together.
void recordError(const QString& text) {
    g_errors << text;
}

// URLs handed to the About box's opener instead of being launched; init empties it before every
// test function and data row, so each check sees only its own clicks.
QList<QUrl> g_opened;

// Returns true as soon as one character belongs to the Cyrillic script, so a single Cyrillic
// letter in an otherwise Latin text still counts; the tests use it to tell which language a text
// is in.
bool hasCyrillic(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

// The label's text colour as its palette stores it; the link tests read it to follow the hover and
// press states.
QColor fontColour(const QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

} // namespace

// One main window and one About box serve every test function, so each test hides the box again
// before it ends to leave a known state for the next.
class TestHelpAndAbout : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Both windows are owned here and reached by the rest of the program through the global
    // pointers set in initTestCase.
    std::unique_ptr<TFormOfQarn> m_form;
    std::unique_ptr<TAboutQarn> m_about;

private slots:
    // The help files are written and the program folder set before the main window is built, so
    // the form can load help text at construction; the hooks go in first so that no error box or
    // browser can appear.
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        for (const char* name : {"HelpEng.txt", "HelpRus.txt"}) {
            QFile f(m_dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each file names itself in its text, so either language's help can be told apart in
            // the memo.
            f.write(QByteArray("help from ") + name + "\n");
        }
        qarn::setProgramDir(m_dir.path());
        qarn::setErrorBoxHook(recordError);
        TAboutQarn::setUrlOpener([](const QUrl& url) { g_opened << url; });
        m_form = std::make_unique<TFormOfQarn>();
        m_about = std::make_unique<TAboutQarn>();
        // The globals are set only once both objects exist; cleanupTestCase clears them before
        // destroying the objects, so no global outlives what it points to.
        FormOfQarn = m_form.get();
        AboutQarn = m_about.get();
    }

    // Undoes initTestCase in reverse order, then fails the run if any test function made the error
    // box speak.
    void cleanupTestCase() {
        AboutQarn = nullptr;
        FormOfQarn = nullptr;
        m_about.reset();
        m_form.reset();
        TAboutQarn::setUrlOpener({});
        qarn::setErrorBoxHook(nullptr);
        qarn::setProgramDir(QString());
        QVERIFY(g_errors.isEmpty());
    }

    void init() { g_opened.clear(); }

    // F1 must open the help group box and stretch the window down to its bottom edge without
    // changing the width; Button2 closes it and the window returns to exactly its earlier size.
    void helpPanelGrowsAndShrinksWindow() {
        TFormOfQarn& form = *m_form;
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Size with the help panel closed, the baseline both checks below compare with.
        const QSize closed = form.size();
        // A marker only the user could have typed: if opening the panel reloaded the help file, it
        // would vanish.
        form.HelpText->setPlainText(QStringLiteral("typed by the user"));

        QTest::keyClick(&form, Qt::Key_F1);
        QVERIFY(form.GroupBox1->isVisible());
        // geometry().bottom() is the last pixel row, hence the +1: a box whose bottom row is 280
        // needs a window 281 pixels high.
        QCOMPARE(form.height(), form.GroupBox1->geometry().bottom() + 1);
        QVERIFY(form.height() > closed.height());
        QCOMPARE(form.width(), closed.width());

        QTest::keyClick(&form, Qt::Key_F1); // already open: nothing more happens
        QVERIFY(form.GroupBox1->isVisible());

        QTest::mouseClick(form.Button2, Qt::LeftButton);
        QVERIFY(!form.GroupBox1->isVisible());
        QCOMPARE(form.size(), closed);

        // Opening and closing never reload the text.
        form.NQarnplayerhelp1->trigger();
        QCOMPARE(form.HelpText->toPlainText(), QStringLiteral("typed by the user"));
        // Closes the panel again so later tests find the window in its closed state.
        form.Button2->click();
        form.hide();
    }

    // Each row gives the language for the first and the second opening; true means English, and
    // "en twice" checks that reopening in the same language keeps the notice unchanged.
    void aboutBoxSpeaksOnlyTheCurrentLanguage_data() {
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("second");
        QTest::newRow("ru then en") << false << true;
        QTest::newRow("en then ru") << true << false;
        QTest::newRow("en twice") << true << true;
    }

    // The box is opened, read, hidden with OK, then reopened after a language switch, so the
    // second opening must rebuild its texts rather than keep or append to the first.
    void aboutBoxSpeaksOnlyTheCurrentLanguage() {
        QFETCH(bool, first);
        QFETCH(bool, second);
        TFormOfQarn& form = *m_form;
        TAboutQarn& about = *m_about;

        form.SetLanguage(first);
        form.About1->trigger();
        const QString firstNotice = about.FirstStrings->toPlainText();
        about.OKHideIt->click();
        QVERIFY(about.isHidden());

        form.SetLanguage(second);
        form.About1->trigger();
        QVERIFY(about.isVisible());
        QVERIFY(!about.isModal());
        QCOMPARE(about.focusWidget(), about.OKHideIt);

        // One block each means the texts were replaced on reopening, not added to what the first
        // opening showed.
        QCOMPARE(about.FirstStrings->document()->blockCount(), 1);
        QCOMPARE(about.Memo2->document()->blockCount(), 1);
        QCOMPARE(hasCyrillic(about.FirstStrings->toPlainText()), !second);
        QCOMPARE(hasCyrillic(about.Memo2->toPlainText()), !second);
        QVERIFY(about.FirstStrings->toPlainText().contains(QStringLiteral("2023")));
        // The notice must equal the first one exactly when both openings used the same language.
        QCOMPARE(about.FirstStrings->toPlainText() == firstNotice, first == second);
        QCOMPARE(about.OffSite->text(),
                 second ? QStringLiteral("Official site:") : QStringLiteral("Официальный сайт"));
        // The link captions are the same in both languages.
        QCOMPARE(about.Mail->text(), TAboutQarn::mailAddress());
        QCOMPARE(about.Site->text(), TAboutQarn::siteAddress());
        // The stored width is only a lower bound; the box may grow to fit its title and texts.
        QVERIFY(about.width() >= TAboutQarn::kStoredWidth);

        // The frame's close button hides the box; it lives on for the next opening.
        QVERIFY(about.close());
        QVERIFY(about.isHidden());
        // The global still points at the same object, so closing only hid the box.
        QCOMPARE(AboutQarn, &about);
    }

    void linkColoursFollowTheMouse_data() {
        QTest::addColumn<QString>("link");
        QTest::newRow("Site") << QStringLiteral("Site");
        QTest::newRow("Mail") << QStringLiteral("Mail");
    }

    // The link label turns orange under the mouse, red while a button is held, and blue otherwise;
    // the right button is used so no address is opened along the way.
    void linkColoursFollowTheMouse() {
        QFETCH(QString, link);
        TAboutQarn& about = *m_about;
        m_form->About1->trigger();
        // Waiting for exposure makes sure the synthetic mouse events reach a mapped label.
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* label = about.findChild<QLabel*>(link);
        QVERIFY(label);
        const QColor blue(0, 0, 255), orange(255, 128, 0), red(255, 0, 0);
        const QPoint inside = label->rect().center();
        QCOMPARE(fontColour(label), blue);

        QTest::mouseMove(label, inside);
        // QTRY_COMPARE retries while events are processed, since the hover colour may change only
        // after the enter event is delivered.
        QTRY_COMPARE(fontColour(label), orange);
        QTest::mousePress(label, Qt::RightButton, {}, inside);
        QCOMPARE(fontColour(label), red);
        QTest::mouseRelease(label, Qt::RightButton, {}, inside);
        // On release the label goes back to blue even with the mouse still inside; the one-pixel
        // move below must bring the hover colour back.
        QCOMPARE(fontColour(label), blue);
        QTest::mouseMove(label, inside + QPoint(1, 0));
        QTRY_COMPARE(fontColour(label), orange);
        // Moving onto the OK button takes the mouse off the label, which must drop back to blue.
        QTest::mouseMove(&about, about.OKHideIt->geometry().center());
        QTRY_COMPARE(fontColour(label), blue);
        QVERIFY(g_opened.isEmpty()); // the right button opens nothing
        about.hide();
    }

    // The title and every text fit inside the box in both languages, clear of its edges.
    void aboutBoxFitsItsTitleAndTexts() {
        TAboutQarn& about = *m_about;
        // Both languages are checked because their texts differ in width.
        for (bool english : {true, false}) {
            m_form->SetLanguage(english);
            m_form->About1->trigger();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            // The title is measured in the box's own font made bold, and the box must be more than
            // 100 pixels wider than that.
            QFont bold = about.font();
            bold.setBold(true);
            QVERIFY(about.width() >
                    QFontMetrics(bold).horizontalAdvance(about.windowTitle()) + 100);
            // Only direct children are checked; a label is measured by its size hint, the room its
            // text needs, so a label clipped to a smaller geometry still fails.
            for (QWidget* w : about.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                const QRect r(w->pos(), qobject_cast<QLabel*>(w) ? w->sizeHint() : w->size());
                QVERIFY2(r.left() >= TAboutQarn::kMargin, qPrintable(w->objectName()));
                // right() is the last pixel column: with width 300 and margin 10 the rightmost
                // allowed column is 290, since 290 < 291.
                QVERIFY2(r.right() < about.width() - TAboutQarn::kMargin + 1,
                         qPrintable(w->objectName()));
                QVERIFY2(r.bottom() < about.height(), qPrintable(w->objectName()));
            }
            about.hide();
        }
        // Leaves the form in English for the tests that follow.
        m_form->SetLanguage(true);
    }

    // Each row pairs a link label with the one address a left click on it must hand to the opener.
    void linksOpenTheirAddress_data() {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QUrl>("expected");
        QTest::newRow("Site") << QStringLiteral("Site") << QUrl("http://qarn.example.org");
        QTest::newRow("Mail") << QStringLiteral("Mail") << QUrl("mailto:veresov@example.org");
    }

    void linksOpenTheirAddress() {
        QFETCH(QString, link);
        QFETCH(QUrl, expected);
        TAboutQarn& about = *m_about;
        m_form->About1->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        auto* label = about.findChild<QLabel*>(link);

        // A full click inside the label must open exactly that address once and leave the label
        // blue.
        QTest::mouseClick(label, Qt::LeftButton, {}, label->rect().center());
        QCOMPARE(g_opened, QList<QUrl>{expected});
        QCOMPARE(fontColour(label), QColor(0, 0, 255));

        // Pressed on the link but released elsewhere: no click.
        QTest::mousePress(label, Qt::LeftButton, {}, label->rect().center());
        QTest::mouseRelease(label, Qt::LeftButton, {}, label->rect().bottomRight() + QPoint(5, 5));
        // Still only the address from the earlier full click.
        QCOMPARE(g_opened.size(), 1);
        about.hide();
    }
};

// The private runtime folder must exist before the application object looks for it.
int main(int argc, char** argv) {
    qarn::test::ensurePrivateRuntimeDir();
    QApplication app(argc, argv);
    TestHelpAndAbout test;
    // qExec runs every private slot in declaration order, calling init before each test function
    // and each data row.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_help_and_about.moc"
