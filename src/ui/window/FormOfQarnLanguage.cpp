// LangCh with the table of captions and hints, the help text load, and the language items.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/language/HelpText.h"
#include "core/language/Spoken.h"
#include "core/paths/ProgramDir.h"
#include "core/playlist/PlaylistModel.h"
#include "platform/Files.h"
#include "ui/Windows.h"
#include "ui/accessories/Calculator.h"
#include "ui/accessories/ImageViewer.h"
#include "ui/accessories/Notes.h"
#include "ui/window/Accessible.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>

#include <stdexcept>

namespace {

using qarn::BiText;

// The help file's lines (see helpTextFromBytes).
QString readHelpFile(const QString& path) {
    // The read is capped at 16LL << 20 bytes, which is 16,777,216 bytes (16 MiB).
    QByteArray bytes;
    try {
        // A named pipe or a huge file in its place must not stall the window.
        bytes = qarn::readRegularFile(path, 16LL << 20);
    } catch (const qarn::FileError&) {
        // Any FileError is rethrown as std::runtime_error with the path in its message, and
        // nothing in LangCh catches it, so it leaves LangCh and the language item's click handler
        // with the memo still holding its old lines.
        throw std::runtime_error(QStringLiteral("Cannot open file %1").arg(path).toStdString());
    }
    return qarn::helpTextFromBytes(bytes);
}

} // namespace

// Rewrites every menu caption and title, control hint and screen-reader name from the language
// GetLanguage reports, then reloads the help memo. It can be called again at any time, because
// each text is set outright rather than toggled.
void TFormOfQarn::LangCh() {
    namespace msg = qarn::msg;
    // Read once, and each lambda captures it by value, so every string in this pass comes from the
    // same language.
    const bool english = GetLanguage();
    auto caption = [english](QAction* item, const BiText& text) {
        setMenuCaption(item, text.pick(english));
    };
    auto title = [english](QMenu* menu, const BiText& text) { menu->setTitle(text.pick(english)); };
    auto hint = [english](QWidget* control, const BiText& text) {
        control->setToolTip(text.pick(english));
    };
    // These windows may not exist yet, and then the Show captions are used. A visible notes window
    // gets the Hide caption, which matches what Shownotes1Click would do on the next press.
    const bool notesShown = Form3 && Form3->isVisible();
    const bool calcShown = Form2 && Form2->isVisible();
    // Updated here so the viewer follows the language switch without being reopened.
    if (ImageViewerOfQarn)
        ImageViewerOfQarn->IsEnglish = english;

    // This follows the same rule as markPlaying and markNotPlaying: while playing, the item offers
    // Pause.
    caption(Play1, IsPlaying ? msg::kPauseCaption : msg::kPlayCaption);
    caption(Open1, {"&Open", "&Открыть"});
    caption(Stop1, {"&Stop", "&Стоп"});
    title(Playlists1, {"Playlists", "&Плейлист"});
    caption(Nexttrack1, {"&Next track", "&След. файл"});
    caption(Lasttrack1, {"&Last track", "&Пред. файл"});
    caption(Del1, {"&Delete selected track", "&Удалить выделенный файл"});
    caption(Saveplaylist1, {"&Save playlist", "&Сохранить плейлист"});
    caption(Clearcurretplaylis1, {"C&lear curret playlist", "&Очистить плейлест"});
    title(settings1, {"&Settings", "&Настройки"});
    caption(Repeat, {"&Repeat", "&Повтор"});
    title(Style1, {"S&tyle", "С&тиль"});
    title(Border1, {"&Border", "&Окно"});
    caption(None1, {"&No frame", "&Без рамки"});
    caption(Default1, {"&Default", "&Стандарт"});
    caption(Transparent1, {"&Transparent", "&Прозрачное"});
    title(Theme1, {"&Form", "&Положение"});
    caption(Alwaysontop1, {"Always on &top", "По&верх окон"});
    caption(NormalForm, {"&Normal", "&Обычное"});
    caption(Themes1, {"&Themes", "&Тема"});
    caption(Playlist1, {"Play&list", "Плей&лист"});
    caption(Hideplaylistifinactive1,
            {"Hide playlist if inactive", "Скрывать плейлист когда плеер не активен"});
    caption(Saveplaylistonexit1, {"&Save playlist on exit", "Сохранять плейлист при выходе"});
    title(Language1, {"&Language", "&Язык"});
    title(Help1, {"&Help", "&Помощь"});
    caption(NQarnplayerhelp1, {"Qarn player &help", "&Справка"});
    caption(About1, {"&About", "&О программе"});
    GroupBox1->setTitle(BiText{"&Help", "&Справка"}.pick(english));
    caption(Shownotes1, notesShown ? msg::kHideNotesCaption : msg::kShowNotesCaption);
    title(Advanced1, {"&Advanced", "&Ещё"});
    caption(Showcalc1, calcShown ? msg::kHideCalcCaption : msg::kShowCalcCaption);
    caption(Setuntrancparent1, {"&Set untransparent", "&Сделать непрозрачным"});
    caption(Randomplay1, {"S&huffle", "&Случайная игра"});
    caption(Showpicviewer1, {"Show &pic viewer", "Показать ка&ртинки"});
    title(Visual1, {"&Visual effects", "Визуальные эффекты"});
    caption(Showfilenameostartbutton1,
            {"S&how filename on start button", "&Имя файла на кнопке пуск"});
    // This keeps the item in step with the window's state: while the application is active it
    // offers Minimize, otherwise Restore.
    caption(Minimize1, AppActive ? msg::kMinimizeCaption : msg::kRestoreCaption);
    caption(Exit1, {"E&xit", "&Выход"});
    hint(Pause, {"Pause playing", "Пауза"});
    hint(Play, {"Play file", "Играть файл"});
    hint(Stop, {"Stop playing", "Остановить проигрование"});
    hint(VolumeT, {"Volume", "Громкость"});
    hint(CdEject, {"CD eject/close", "CD вынуть/вставить"});
    hint(Eject, {"Select file to play", "Выбрать файл"});
    hint(RepeatF, {"Turn repeat on", "Включить повтор"});
    hint(RepeatT, {"Turn repeat off", "Выключить повтор"});
    hint(Image1, {"Transparent", "Прозрачность"});
    hint(Minimity, {"Minimize", "Свернуть"});
    hint(Exity, {"Exit", "Выход"});

    // What a screen reader says for controls that show no text of their own; the picture
    // buttons are named by their hints.
    namespace spoken = qarn::spoken;
    // Separate from the hint lambda: these texts go only to accessibility, not to tooltips.
    auto name = [english](QWidget* control, const BiText& text) {
        control->setAccessibleName(text.pick(english));
    };
    // Exity gets a hint above and also an explicit name here.
    name(Exity, {"Exit", "Выход"});
    name(Tracks->prevButton(), spoken::kPreviousTrack);
    name(Tracks->nextButton(), spoken::kNextTrack);
    name(TrackBar1, spoken::kPosition);
    name(TrackBar2, spoken::kOpacity);
    name(TrackBar3, spoken::kVolume);
    name(PlayList, spoken::kPlaylist);
    name(DirectoryListBox1, {"Select theme", "Выбор темы"});
    Label1->setAccessibleDescription(spoken::kTimeLeft.pick(english));
    Playlist->setCurrentMark(spoken::kCurrentEntry.pick(english));
    // Each picture button, whose hint was just rewritten above, is passed on so its new name is
    // announced.
    for (QWidget* picture :
         {Play, Pause, Stop, CdEject, Eject, RepeatF, RepeatT, VolumeT, Image1, Minimity})
        qarn::announceNameChange(picture);

    // Last, so a missing file leaves every caption switched; the memo keeps its lines then.
    const QString helpFile =
        qarn::programFile(english ? QStringLiteral("HelpEng.txt") : QStringLiteral("HelpRus.txt"));
    HelpText->setPlainText(readHelpFile(helpFile));
}

// Both ticks are set here, so exactly one language item shows as checked whichever was checked
// before.
void TFormOfQarn::English1Click() {
    English1->setChecked(true);
    Russian1->setChecked(false);
    // SetLanguage must come before LangCh, because LangCh reads GetLanguage once at its start. In
    // the other order every text would be rewritten in the old language.
    SetLanguage(true);
    LangCh();
}

void TFormOfQarn::Russian1Click() {
    English1->setChecked(false);
    Russian1->setChecked(true);
    // Same order as in English1Click: the language is stored first, then every text is rebuilt
    // from it.
    SetLanguage(false);
    LangCh();
}
