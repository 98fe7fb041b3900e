// Showing and hiding the calculator, the notes and the picture viewer from the main menu.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "ui/accessories/AccessoryWindows.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>

void TFormOfQarn::Shownotes1Click() {
    namespace msg = qarn::msg;
    TForm3* notes = qarn::notesWindow();
    connect(notes, &TForm3::hiddenByItself, this, &TFormOfQarn::notesHiddenByItself,
            Qt::UniqueConnection);
    if (notes->isVisible()) {
        setMenuCaption(Shownotes1, msg::kShowNotesCaption.pick(GetLanguage()));
        notes->hide();
        return;
    }
    setMenuCaption(Shownotes1, msg::kHideNotesCaption.pick(GetLanguage()));
    // Named for a screen reader in the language of the moment, as the captions are.
    notes->NoteText->setAccessibleName(qarn::BiText{"Notes", "Заметки"}.pick(GetLanguage()));
    notes->show();
    // Restore does nothing to a window that is not minimized.
    if (IsMinimized)
        TrayRestore();
}

void TFormOfQarn::Showcalc1Click() {
    namespace msg = qarn::msg;
    TForm2* calc = qarn::calcWindow();
    connect(calc, &TForm2::hiddenByItself, this, &TFormOfQarn::calcHiddenByItself,
            Qt::UniqueConnection);
    if (calc->isVisible()) {
        setMenuCaption(Showcalc1, msg::kShowCalcCaption.pick(GetLanguage()));
        calc->hide();
        return;
    }
    setMenuCaption(Showcalc1, msg::kHideCalcCaption.pick(GetLanguage()));
    calc->IsEnglish = GetLanguage();
    calc->Disp->setAccessibleName(qarn::BiText{"Calculation", "Вычисление"}.pick(GetLanguage()));
    calc->show();
    // Restore does nothing to a window that is not minimized.
    if (IsMinimized)
        TrayRestore();
}

void TFormOfQarn::Showpicviewer1Click() {
    TImageViewerOfQarn* viewer = qarn::pictureViewer();
    viewer->IsEnglish = GetLanguage();
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
}

// The menu item offers the window again once it has hidden itself.
void TFormOfQarn::notesHiddenByItself() {
    setMenuCaption(Shownotes1, qarn::msg::kShowNotesCaption.pick(GetLanguage()));
}

void TFormOfQarn::calcHiddenByItself() {
    setMenuCaption(Showcalc1, qarn::msg::kShowCalcCaption.pick(GetLanguage()));
}
