// The playing state and the play/pause, stop and stop-in-place commands; Start.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/media/PositionScale.h"
#include "core/paths/PathParts.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "ui/ErrorBox.h"

#include <QLabel>
#include <QSlider>
#include <QToolButton>

void TFormOfQarn::markPlaying() {
    IsPlaying = true;
    Pause->show();
    setMenuCaption(Play1, qarn::msg::kPauseCaption.pick(GetLanguage()));
}

void TFormOfQarn::markNotPlaying() {
    IsPlaying = false;
    Pause->hide();
    setMenuCaption(Play1, qarn::msg::kPlayCaption.pick(GetLanguage()));
}

// The menu's steps through the playlist: the state and the caption come before the entry is
// opened, the Pause picture only once it plays. An entry the device refuses leaves the picture
// as it was, and the next tick, seeing the state, reports the refusal.
void TFormOfQarn::markPlayingBeforeOpen() {
    IsPlaying = true;
    setMenuCaption(Play1, qarn::msg::kPauseCaption.pick(GetLanguage()));
}

// A forwarded media file: both signs come before the play, the state only once it is done. A
// file the engine then refuses is shown as playing, and no tick reports it.
void TFormOfQarn::showPlayingBeforePlay() {
    Pause->show();
    setMenuCaption(Play1, qarn::msg::kPauseCaption.pick(GetLanguage()));
}

// The CD's track step: the ticks stop reading the drive before it is stopped; the signs follow
// once it is, so a drive that refuses keeps them.
void TFormOfQarn::markNotPlayingBeforeStop() {
    IsPlaying = false;
}

void TFormOfQarn::playEntry(int n) {
    MediaPlayer1->setDeviceType(dtAutoSelect);
    // Past the list's end the entry is empty, and the open is refused.
    MediaPlayer1->setFileName(Playlist->entry(n));
    MediaPlayer1->Open();
    MediaPlayer1->Play();
    markPlaying();
    setPositionRange(MediaPlayer1->Length());
    Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
    setCurrentIndex(n);
}

void TFormOfQarn::setPositionRange(qint64 length) {
    const qarn::PositionScale scale = qarn::positionScale(length, TrackBar1->width());
    TrackBar1->setMaximum(scale.maximum);
    TrackBar1->setTickInterval(scale.tickInterval);
}

void TFormOfQarn::Start() {
    MediaPlayer1->Open();
    MediaPlayer1->Play();
    const QString name = qarn::fileNameOf(MediaPlayer1->FileName());
    Label1->setToolTip(name);
    markPlaying();
    setPositionRange(MediaPlayer1->Length());
    Label1->setToolTip(name);
}

void TFormOfQarn::PlayClick() {
    // The start-up is about to open (and maybe play) its file: the press means play it.
    if (m_start.holdPlay())
        return;
    // Later position updates of the bar must not be taken for the user's seeking.
    if (TrackBar1->hasFocus())
        Exity->setFocus();
    if (MediaPlayer1->FileName().isEmpty()) {
        qarn::showMessage(qarn::msg::kNoFile.pick(GetLanguage()));
        return;
    }
    Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
    try {
        if (IsPlaying) {
            MediaPlayer1->Pause();
            markNotPlaying();
        } else {
            // A last file whose check did not answer at start is opened by this play: the bar
            // learns its length now.
            const bool lengthKnown = MediaPlayer1->knownLength().has_value();
            MediaPlayer1->Play();
            if (!lengthKnown)
                setPositionRange(MediaPlayer1->Length());
            markPlaying();
        }
    } catch (const EMCIDeviceError&) {
        // Refused only when nothing is open; the stop is refused the same way.
        try {
            MediaPlayer1->Stop();
        } catch (const EMCIDeviceError&) {
        }
        markNotPlaying();
        qarn::showMessage(qarn::msg::kCannotPlay.pick(GetLanguage()));
    }
}

void TFormOfQarn::StopClick() {
    markNotPlaying();
    MediaPlayer1->Stop();
    MediaPlayer1->setPosition(0);
}

void TFormOfQarn::Stop1Click() {
    MediaPlayer1->Stop();
    markNotPlaying();
}
