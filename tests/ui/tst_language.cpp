// Language switching: the captions and hints of both languages, the help text reload and its
// failure, and the shipped help files.
#include "TestEnv.h"

#include "core/paths/ProgramDir.h"
#include "ui/ErrorBox.h"
#include "ui/Windows.h"
#include "ui/accessories/Calculator.h"
#include "ui/accessories/Notes.h"
#include "ui/window/FormOfQarn.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

#include <memory>
#include <stdexcept>

namespace {

QStringList g_errors;
// Installed as the error-box hook so a failure is recorded instead of shown in a blocking box;
// init clears the record before every row.
void recordError(const QString& text) {
    g_errors << text;
}

// Line breaks differ on purpose: the memo must show the same lines either way.
const QByteArray kEngFixture = "English help\r\nsecond line\r\n";
// The English fixture uses CRLF and this one LF, and both end in one line break.
const QByteArray kRusFixture = "Русская справка\nвторая строка\n";
// What the memo must show for either fixture: lines joined by plain newlines and no empty line
// after the last one.
const QString kEngShown = QStringLiteral("English help\nsecond line");
const QString kRusShown = QStringLiteral("Русская справка\nвторая строка");

// QVERIFY and QCOMPARE return only from this helper on failure, so the calling slot goes on and
// the failure is reported when it ends.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// What the user reads on a control: a menu item's caption without the shortcut column, a
// submenu's or frame's title, a button's or label's text, or a hint.
QString shownText(TFormOfQarn& form, const QString& name, bool hint) {
    // The form itself has no child of its own name, so its own name means its window title.
    if (name == form.objectName())
        return form.windowTitle();
    // findChild searches the whole object tree, so items inside submenus are found too.
    QObject* o = form.findChild<QObject*>(name);
    // A missing object yields a marker string, so the comparison fails showing the name instead of
    // crashing on a null pointer.
    if (!o)
        return QStringLiteral("<no %1>").arg(name);
    // A hint is a tool tip, so rows marked as hints name widgets.
    if (hint)
        return qobject_cast<QWidget*>(o)->toolTip();
    // Drops the shortcut column: "&Save\tCtrl+S" gives "&Save". The casts are tried in order, and
    // an object that matches none gives a marker naming it.
    if (auto* a = qobject_cast<QAction*>(o))
        return a->text().section('\t', 0, 0);
    if (auto* m = qobject_cast<QMenu*>(o))
        return m->title();
    if (auto* g = qobject_cast<QGroupBox*>(o))
        return g->title();
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(o))
        return l->text();
    return QStringLiteral("<no text on %1>").arg(name);
}

bool hasCyrillic(const QString& s) {
    for (QChar c : s)
        if (c.script() == QChar::Script_Cyrillic)
            return true;
    return false;
}

} // namespace

// One main window serves most tests; the calculator and notes windows stand behind the globals
// Form2 and Form3, whose visibility changes some captions, and freshForm builds windows of its own
// for tests about start-up or other folders.
class TestLanguage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TFormOfQarn> m_form;
    std::unique_ptr<TForm2> m_calc;
    std::unique_ptr<TForm3> m_notes;

    // Builds a window straight from its design, loading help from whatever program folder is set
    // at that moment.
    std::unique_ptr<TFormOfQarn> freshForm() { return std::make_unique<TFormOfQarn>(); }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        writeFile(m_dir.filePath("HelpEng.txt"), kEngFixture);
        writeFile(m_dir.filePath("HelpRus.txt"), kRusFixture);
        qarn::setProgramDir(m_dir.path());
        qarn::setErrorBoxHook(recordError);
        // The calculator and notes windows are created and published before the main window is
        // built.
        m_calc = std::make_unique<TForm2>();
        m_notes = std::make_unique<TForm3>();
        Form2 = m_calc.get();
        Form3 = m_notes.get();
        m_form = freshForm();
        FormOfQarn = m_form.get();
    }

    // Clears the globals before destroying the windows they point to, then removes the hook and
    // the folder.
    void cleanupTestCase() {
        FormOfQarn = nullptr;
        Form2 = nullptr;
        Form3 = nullptr;
        m_form.reset();
        m_calc.reset();
        m_notes.reset();
        qarn::setErrorBoxHook(nullptr);
        qarn::setProgramDir(QString());
    }

    // Some tests point the program folder elsewhere, so every row starts again from the fixture
    // folder.
    void init() {
        g_errors.clear();
        qarn::setProgramDir(m_dir.path());
    }

    // Turns the table below into one row per control and language, naming the window state the
    // caption depends on.
    void everyCaptionAndHint_data() {
        QTest::addColumn<bool>("english");
        QTest::addColumn<bool>("playing");
        QTest::addColumn<bool>("notesShown");
        QTest::addColumn<bool>("calcShown");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hint");
        QTest::addColumn<QString>("expected");

        // A row needs at most one special condition; Plain means not playing, both accessory
        // windows hidden and the application active.
        enum State { Plain, Playing, NotesShown, CalcShown, Inactive };
        struct Row {
            const char* name;
            const char* en;
            const char* ru;
            State state = Plain;
            bool hint = false;
        };
        // A name may appear twice: the Plain row gives the usual caption and the other row the
        // caption under its state, for example Play1 reads "&Pause" while playing.
        const Row rows[] = {
            {"Play1", "&Play", "&Играть"},
            {"Play1", "&Pause", "&Пауза", Playing},
            {"Open1", "&Open", "&Открыть"},
            {"Stop1", "&Stop", "&Стоп"},
            {"Playlists1", "Playlists", "&Плейлист"},
            {"Nexttrack1", "&Next track", "&След. файл"},
            {"Lasttrack1", "&Last track", "&Пред. файл"},
            {"Del1", "&Delete selected track", "&Удалить выделенный файл"},
            {"Saveplaylist1", "&Save playlist", "&Сохранить плейлист"},
            {"Clearcurretplaylis1", "C&lear curret playlist", "&Очистить плейлест"},
            {"settings1", "&Settings", "&Настройки"},
            {"Repeat", "&Repeat", "&Повтор"},
            {"Style1", "S&tyle", "С&тиль"},
            {"Border1", "&Border", "&Окно"},
            {"None1", "&No frame", "&Без рамки"},
            {"Default1", "&Default", "&Стандарт"},
            {"Transparent1", "&Transparent", "&Прозрачное"},
            {"Theme1", "&Form", "&Положение"},
            {"Alwaysontop1", "Always on &top", "По&верх окон"},
            {"NormalForm", "&Normal", "&Обычное"},
            {"Themes1", "&Themes", "&Тема"},
            {"Playlist1", "Play&list", "Плей&лист"},
            {"Hideplaylistifinactive1", "Hide playlist if inactive",
             "Скрывать плейлист когда плеер не активен"},
            {"Saveplaylistonexit1", "&Save playlist on exit", "Сохранять плейлист при выходе"},
            {"Language1", "&Language", "&Язык"},
            {"Help1", "&Help", "&Помощь"},
            {"NQarnplayerhelp1", "Qarn player &help", "&Справка"},
            {"About1", "&About", "&О программе"},
            {"GroupBox1", "&Help", "&Справка"},
            {"Shownotes1", "Show &notes", "Показать &заметки"},
            {"Shownotes1", "Hide &notes", "Спрятать &заметки", NotesShown},
            {"Advanced1", "&Advanced", "&Ещё"},
            {"Showcalc1", "Show &calc", "Показать &калькулятор"},
            {"Showcalc1", "Hide &calc", "Спрятать &калькулятор", CalcShown},
            {"Setuntrancparent1", "&Set untransparent", "&Сделать непрозрачным"},
            {"Randomplay1", "S&huffle", "&Случайная игра"},
            {"Showpicviewer1", "Show &pic viewer", "Показать ка&ртинки"},
            {"Visual1", "&Visual effects", "Визуальные эффекты"},
            {"Showfilenameostartbutton1", "S&how filename on start button",
             "&Имя файла на кнопке пуск"},
            {"Minimize1", "&Minimize", "&Свернуть"},
            {"Minimize1", "&Restore", "&Востановить", Inactive},
            {"Exit1", "E&xit", "&Выход"},
            {"Pause", "Pause playing", "Пауза", Plain, true},
            {"Play", "Play file", "Играть файл", Plain, true},
            {"Stop", "Stop playing", "Остановить проигрование", Plain, true},
            {"VolumeT", "Volume", "Громкость", Plain, true},
            {"CdEject", "CD eject/close", "CD вынуть/вставить", Plain, true},
            {"Eject", "Select file to play", "Выбрать файл", Plain, true},
            {"RepeatF", "Turn repeat on", "Включить повтор", Plain, true},
            {"RepeatT", "Turn repeat off", "Выключить повтор", Plain, true},
            {"Image1", "Transparent", "Прозрачность", Plain, true},
            {"Minimity", "Minimize", "Свернуть", Plain, true},
            {"Exity", "Exit", "Выход", Plain, true},
            // Texts the switch leaves alone.
            {"FormOfQarn", "Qarn_player", "Qarn_player"},
            {"Tracks", "Select track on CD or in playlist", "Select track on CD or in playlist",
             Plain, true},
            {"Label2", "Select theme", "Select theme"},
            {"Button1", "Ok", "Ok"},
            {"Button2", "Ok", "Ok"},
            {"English1", "&English", "&English"},
            {"Russian1", "&Русский", "&Русский"},
        };
        // Indexed by State, so its order must follow the enum; the suffix keeps row tags unique
        // for names listed twice.
        static const char* const kStateNames[] = {"", " playing", " notes shown", " calc shown",
                                                  " inactive"};
        // Each table row is added once per language, English first, with tags such as "ru Pause
        // hint" or "en Play1 playing".
        for (bool english : {true, false}) {
            for (const Row& r : rows) {
                const QByteArray tag = QByteArray(english ? "en " : "ru ") + r.name +
                                       (r.hint ? " hint" : "") + kStateNames[r.state];
                // active is false only for Inactive rows, the one state where Minimize1 offers to
                // restore.
                QTest::newRow(tag.constData())
                    << english << (r.state == Playing) << (r.state == NotesShown)
                    << (r.state == CalcShown) << (r.state != Inactive) << QString(r.name) << r.hint
                    << QString::fromUtf8(english ? r.en : r.ru);
            }
        }
    }

    // Puts the windows and flags into the row's state, runs the same SetLanguage and LangCh pair
    // as start-up, hides the accessory windows, and then compares; so a caption must still hold
    // after the windows are hidden again.
    void everyCaptionAndHint() {
        QFETCH(bool, english);
        QFETCH(bool, playing);
        QFETCH(bool, notesShown);
        QFETCH(bool, calcShown);
        QFETCH(bool, active);
        QFETCH(QString, name);
        QFETCH(bool, hint);
        QFETCH(QString, expected);

        TFormOfQarn& form = *m_form;
        // The accessory windows are shown or hidden first, as the comment below explains.
        Form3->setVisible(notesShown);
        Form2->setVisible(calcShown);
        // Set after the windows are shown, which may report an activation of their own.
        form.IsPlaying = playing;
        form.AppActive = active;
        form.SetLanguage(english);
        form.LangCh();
        Form3->hide();
        Form2->hide();

        QCOMPARE(shownText(form, name, hint), expected);
        // Every row also checks the help memo, so each language switch must reload the help file,
        // CRLF or LF alike.
        QCOMPARE(form.HelpText->toPlainText(), english ? kEngShown : kRusShown);
        QVERIFY(g_errors.isEmpty());
    }

    // What start-up does after reading the flag: a window straight from its design.
    void startsInEitherLanguage_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("English") << true;
        QTest::newRow("Russian") << false;
    }

    // A window straight from its design has texts that neither language's table shares, so a
    // single pass of LangCh must replace them all.
    void startsInEitherLanguage() {
        QFETCH(bool, english);
        auto form = freshForm();
        form->SetLanguage(english);
        form->LangCh();
        // Design-time texts that differ from both languages of the table.
        QCOMPARE(shownText(*form, "Randomplay1", false),
                 english ? QStringLiteral("S&huffle") : QStringLiteral("&Случайная игра"));
        QCOMPARE(shownText(*form, "Pause", true),
                 english ? QStringLiteral("Pause playing") : QStringLiteral("Пауза"));
        QCOMPARE(form->HelpText->toPlainText(), english ? kEngShown : kRusShown);
        // A shortcut shown beside a caption survives the switch.
        QVERIFY(form->Clearcurretplaylis1->text().endsWith("\tCtrl+O"));
    }

    // Each row gives the language item triggered first and second; the "again" rows trigger the
    // item of the language already chosen.
    void menuItemSwitchesAndReloadsHelp_data() {
        QTest::addColumn<bool>("fromEnglish");
        QTest::addColumn<bool>("toEnglish");
        QTest::newRow("en to ru") << true << false;
        QTest::newRow("ru to en") << false << true;
        QTest::newRow("en again") << true << true;
        QTest::newRow("ru again") << false << false;
    }

    // The first trigger sets the starting language, then text is typed into the memo, so the
    // second trigger must reload help even without a change.
    void menuItemSwitchesAndReloadsHelp() {
        QFETCH(bool, fromEnglish);
        QFETCH(bool, toEnglish);
        TFormOfQarn& form = *m_form;
        (fromEnglish ? form.English1 : form.Russian1)->trigger();
        form.HelpText->setPlainText(QStringLiteral("typed by the user"));

        (toEnglish ? form.English1 : form.Russian1)->trigger();

        QVERIFY(g_errors.isEmpty());
        // The stored language and both check marks must agree with the last item triggered.
        QCOMPARE(form.GetLanguage(), toEnglish);
        QCOMPARE(form.English1->isChecked(), toEnglish);
        QCOMPARE(form.Russian1->isChecked(), !toEnglish);
        // The user's edits are gone even when the language did not change.
        QCOMPARE(form.HelpText->toPlainText(), toEnglish ? kEngShown : kRusShown);
        QCOMPARE(shownText(form, "Open1", false),
                 toEnglish ? QStringLiteral("&Open") : QStringLiteral("&Открыть"));
    }

    // In a folder with only the English help, choosing Russian must still switch the language, the
    // check mark and every caption, report the missing file once, and leave the English help in
    // the memo.
    void missingRussianHelpReportsAfterCaptions() {
        QTemporaryDir dir;
        writeFile(dir.filePath("HelpEng.txt"), kEngFixture);
        qarn::setProgramDir(dir.path());
        auto form = freshForm();
        form->English1->trigger();
        QCOMPARE(form->HelpText->toPlainText(), kEngShown);

        form->Russian1->trigger();

        // The message names the full path of the missing file inside the program folder.
        QCOMPARE(g_errors,
                 QStringList{QStringLiteral("Cannot open file %1/HelpRus.txt.").arg(dir.path())});
        QVERIFY(!form->GetLanguage());
        QVERIFY(form->Russian1->isChecked());
        QCOMPARE(shownText(*form, "Open1", false), QStringLiteral("&Открыть"));
        QCOMPARE(shownText(*form, "GroupBox1", false), QStringLiteral("&Справка"));
        QCOMPARE(shownText(*form, "Exity", true), QStringLiteral("Выход"));
        // The failed load leaves the previous help text in place.
        QCOMPARE(form->HelpText->toPlainText(), kEngShown);

        // At start-up nothing shows it: the failure goes to the caller, which swallows it.
        g_errors.clear();
        // A new window in the folder without Russian help, standing for start-up after the
        // language flag was read.
        auto starting = freshForm();
        const QString before = starting->HelpText->toPlainText();
        starting->SetLanguage(false);
        // At start-up the failure is thrown as std::runtime_error rather than reported through the
        // hook; the macro fails if nothing or another type is thrown.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, starting->LangCh());
        QVERIFY(g_errors.isEmpty());
        // The memo keeps its design text, while the captions were already rewritten before the
        // throw.
        QCOMPARE(starting->HelpText->toPlainText(), before);
        QCOMPARE(shownText(*starting, "Exit1", false), QStringLiteral("&Выход"));
    }

    // The files that ship with the player: UTF-8, in their language, and listing every key
    // the menu answers to.
    void shippedHelpFiles_data() {
        QTest::addColumn<bool>("english");
        QTest::newRow("HelpEng.txt") << true;
        QTest::newRow("HelpRus.txt") << false;
    }

    // Reads the real help file from the source tree's data folder and checks both its encoding and
    // its content.
    void shippedHelpFiles() {
        QFETCH(bool, english);
        const QString dataDir = QStringLiteral(QARN_SOURCE_DIR "/data");
        QFile file(dataDir + (english ? "/HelpEng.txt" : "/HelpRus.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The decoder records any invalid UTF-8 sequence, which hasError reports after the whole
        // file is decoded.
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QString text = utf8(file.readAll());
        QVERIFY(!utf8.hasError());
        QCOMPARE(hasCyrillic(text), !english);

        // The form then loads the same shipped file; init restores the fixture folder for the next
        // row.
        qarn::setProgramDir(dataDir);
        auto form = freshForm();
        form->SetLanguage(english);
        form->LangCh();
        QVERIFY(g_errors.isEmpty());
        // A file whose every line ends in a line break shows one block per line: "a\nb\nc\n" holds
        // three newlines and fills three blocks.
        QCOMPARE(qsizetype(form->HelpText->document()->blockCount()), text.count('\n'));

        // Covers the actions added to the window itself; each shortcut in portable form, such as
        // "Ctrl+O", must appear in the help followed by " - ".
        for (QAction* a : form->actions()) {
            const QString key = a->shortcut().toString(QKeySequence::PortableText);
            QVERIFY2(text.contains(key + " - "), qPrintable(key + " is not in the help"));
        }
    }
};

// The private runtime folder must exist before the application object looks for it.
int main(int argc, char** argv) {
    // ensurePrivateRuntimeDir must come first, as the comment on main says.
    qarn::test::ensurePrivateRuntimeDir();
    QApplication app(argc, argv);
    TestLanguage test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_language.moc"
