// Themes: ThemeCreator with the theme's pictures, scheme and layout, and the theme chooser.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/paths/ProgramDir.h"
#include "core/settings/ProfileFile.h"
#include "core/theme/ThemeLayout.h"
#include "core/theme/ThemeScheme.h"
#include "platform/PlayerFiles.h"
#include "ui/window/Controls.h"
#include "ui/window/Pictures.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QListView>
#include <QSlider>
#include <QToolButton>

#include <utility>

namespace {

// The label's texts: what it says at start and the time left, in both languages.
int widestLabelText(const QLabel* label) {
    const QFontMetrics metrics = label->fontMetrics();
    QStringList lines{QStringLiteral("no file")};
    for (bool english : {true, false})
        lines << qarn::msg::kTimeLeft.pick(english).arg(888).split('\n');
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest + 2;
}

} // namespace

void TFormOfQarn::ThemeCreator(const QString& theme) {
    if (theme.isEmpty()) {
        try {
            readSettings();
        } catch (...) {
            // What was applied stays; the theme is still applied below.
        }
        if (ThemePath.isEmpty())
            ThemePath = qarn::defaultThemeFolder(qarn::programDir());
    } else {
        ThemePath = theme.endsWith('/') ? theme : theme + '/';
    }
    applyTheme();
}

void TFormOfQarn::applyTheme() {
    // The first picture that cannot be loaded ends this step: it and the later ones keep what
    // they showed, and so do the exit button's caption and the title.
    try {
        qarn::PictureBox* const targets[] = {Play, Pause, Stop, Eject, CdEject};
        for (int i = 0; i < 5; ++i)
            targets[i]->setPicture(qarn::loadThemePicture(ThemePath + qarn::kThemePictureNames[i]));
        Exity->setText(QString());
        QApplication::setApplicationName(QStringLiteral("Qarn player"));
    } catch (...) {
    }

    // A missing or unreadable scheme gives every key its default.
    const qarn::ThemeScheme scheme = qarn::ThemeScheme::read(
        qarn::loadProfile(ThemePath + QLatin1String(qarn::kSchemeFileName)));
    setPanelColour(scheme.back);
    switch (scheme.styleKind()) {
    case qarn::SchemeStyle::None:
        setFrameless(true);
        break;
    case qarn::SchemeStyle::Transparent:
        setFrameless(true);
        setColourKey(true);
        setPanelColour(qarn::kKeyColour);
        break;
    case qarn::SchemeStyle::Unchanged:
        break;
    }
    TrackBar1->resize(scheme.trackBarW, scheme.trackBarH);
    layOutTheme(scheme.space);
    setStaysOnTop(scheme.isOnTop);
    giveRoundedShapes();
    // A missing "thems" folder leaves the chooser where it was.
    DirectoryListBox1->setDirectory(qarn::themesFolder(qarn::programDir()));
    // Now rather than later: a window about to be shown shows its shape from the start.
    updateKeyShape();
}

void TFormOfQarn::layOutTheme(int space) {
    // The label keeps room for its widest text, so the icons after it stay clear of it when
    // the time left is written there.
    Label1->setMinimumWidth(widestLabelText(Label1));
    Label1->adjustSize();
    using G = qarn::PanelGeometry;
    const std::pair<QRect G::*, QWidget*> placed[] = {
        {&G::play, Play},           {&G::pause, Pause},         {&G::stop, Stop},
        {&G::cdEject, CdEject},     {&G::eject, Eject},         {&G::tracks, Tracks},
        {&G::exity, Exity},         {&G::trackBar1, TrackBar1}, {&G::label1, Label1},
        {&G::image1, Image1},       {&G::repeatT, RepeatT},     {&G::repeatF, RepeatF},
        {&G::volumeT, VolumeT},     {&G::minimity, Minimity},   {&G::playList, PlayList},
        {&G::trackBar2, TrackBar2}, {&G::trackBar3, TrackBar3},
    };
    G g;
    for (const auto& [rect, control] : placed)
        g.*rect = control->geometry();
    g = qarn::layOutPanel(g, space);
    for (const auto& [rect, control] : placed)
        control->setGeometry(g.*rect);
    // The panel holds all it carries; the chooser and the help panel keep to its edges,
    // overlapping it by a pixel as in the stored layout.
    const QSize panel = qarn::panelSizeFor(g);
    Panel2->resize(panel);
    Panel3->move(panel.width() - 1, Panel3->y());
    GroupBox1->move(GroupBox1->x(), panel.height() - 1);
}

void TFormOfQarn::Themes1Click() {
    // The window grows to take the chooser in by itself.
    Panel3->show();
    DirectoryListBox1->setFocus(Qt::OtherFocusReason);
}

void TFormOfQarn::Button1Click() {
    Panel3->hide();
    const QString folder = DirectoryListBox1->directory();
    // Without a "thems" folder the list never had a folder: nothing to apply.
    if (folder.isEmpty())
        return;
    try {
        ThemeCreator(folder);
    } catch (...) {
        // Whatever failed, the window goes on with what was applied.
    }
}
