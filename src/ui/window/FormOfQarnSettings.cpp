// Reading the settings at start, writing them at close, and the save-playlist-on-exit option.
#include "ui/window/FormOfQarn.h"

#include "core/paths/PathParts.h"
#include "core/paths/ProgramDir.h"
#include "core/paths/SettingsDir.h"
#include "core/playlist/PlaylistFile.h"
#include "core/playlist/PlaylistModel.h"
#include "core/settings/ProfileFile.h"
#include "core/settings/WindowPosition.h"
#include "media/MediaDevice.h"
#include "platform/PlayerFiles.h"
#include "platform/SettingsFolder.h"
#include "ui/window/ScreenPlace.h"

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>
#include <QWindow>

// Each value is applied as soon as it is read, in this order.
void TFormOfQarn::readSettings() {
    const qarn::ProfileFile ini = qarn::loadProfile(qarn::playerSettingsFile());
    const auto s = qarn::PlayerSettings::read(ini, qarn::programDir());
    ThemePath = qarn::themeFolderFrom(s.theme, qarn::programDir(), qarn::IsReadableFile);
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QScreen* primary = QGuiApplication::primaryScreen();
    const QPoint at = qarn::windowPositionAtStart(QPoint(s.left, s.top), width(), screens,
                                                  primary ? primary->availableGeometry() : QRect());
    move(at);
    m_framePlace = at; // see showEvent
    TrackBar2->setValue(s.transparent);
    Repeat->setChecked(s.repeat);
    Randomplay1->setChecked(s.random);
    Saveplaylistonexit1->setChecked(s.savePlayList);
    RepeatF->setVisible(!s.repeat);
    RepeatT->setVisible(s.repeat);
    Hideplaylistifinactive1->setChecked(s.hidePl);
    SetLanguage(s.engLang);
    (s.engLang ? English1 : Russian1)->setChecked(true);
    LangCh();
}

// The frame's top-left corner on the screen, where the window system knows it.
QPoint TFormOfQarn::framePlace() const {
    const std::optional<QPoint> inside = qarn::insideOnScreen(*this);
    const QWindow* native = windowHandle();
    if (!inside || !native)
        return pos();
    const QMargins frame = native->frameMargins();
    return *inside - QPoint(frame.left(), frame.top());
}

// Stops at the first failure: what was saved before stays, the rest is not written.
void TFormOfQarn::writeSettings() {
    qarn::prepareSettingsDir(qarn::settingsDir());
    qarn::ProfileFile ini = qarn::loadProfile(qarn::playerSettingsFile());
    qarn::PlayerSettings s;
    const QPoint place = framePlace();
    s.top = place.y();
    s.left = place.x();
    s.transparent = TrackBar2->value();
    s.repeat = Repeat->isChecked();
    s.random = Randomplay1->isChecked();
    s.savePlayList = Saveplaylistonexit1->isChecked();
    s.writeWindowAndOptions(ini);
    qarn::saveProfile(ini);
    if (Saveplaylistonexit1->isChecked())
        qarn::writeQpl(qarn::lastPlaylistFile(), PathList());
    s.lastFile = MediaPlayer1->FileName();
    s.theme = ThemePath;
    s.hidePl = Hideplaylistifinactive1->isChecked();
    s.engLang = GetLanguage();
    s.writeRemaining(ini);
    qarn::saveProfile(ini);
}

// This one only flips its tick; the tick reaches the settings file at close.
void TFormOfQarn::Saveplaylistonexit1Click() {}
