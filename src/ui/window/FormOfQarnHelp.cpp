// The main window's help commands: the help panel (F1, hidden by its own button) and About.
#include "ui/window/FormOfQarn.h"

#include "ui/Windows.h"
#include "ui/accessories/AboutQarn.h"

#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>

// The window follows the panel's visibility through its automatic sizing; its text comes from
// LangCh, so opening and closing keep whatever the user typed into it.
void TFormOfQarn::NQarnplayerhelp1Click() {
    GroupBox1->show();
    // The keyboard goes to the text: arrows scroll it, Escape leaves it.
    HelpText->setFocus(Qt::OtherFocusReason);
}

void TFormOfQarn::Button2Click() {
    GroupBox1->hide();
}

// Rebuilt on every opening, so the box always speaks the language in effect now.
void TFormOfQarn::About1Click() {
    // Created at start-up with the other windows; only a bare test runs without it.
    if (!AboutQarn)
        return;
    AboutQarn->fillTexts(GetLanguage());
    // Not modal: the player stays usable while the box is open.
    AboutQarn->setWindowState(AboutQarn->windowState() & ~Qt::WindowMinimized);
    AboutQarn->show();
    AboutQarn->raise();
    AboutQarn->activateWindow();
    AboutQarn->OKHideIt->setFocus();
}
