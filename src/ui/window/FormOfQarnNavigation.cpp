// Next and previous (menu and up-down) through the playlist or the CD's tracks; repeat and random.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/paths/PathParts.h"
#include "core/playlist/Navigation.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/Files.h"

#include <QAction>
#include <QLabel>

namespace {
enum class Step { Next, Previous };
}

// Stops the CD and sets the chosen track as where the next play starts; nothing plays yet.
static void cdStep(TFormOfQarn& w, Step step) {
    w.markNotPlayingBeforeStop();
    w.MediaPlayer1->Stop();
    w.markNotPlaying();
    const int tracks = w.MediaPlayer1->Tracks();
    w.CdTrack = step == Step::Next ? qarn::nextCdTrack(w.CdTrack, tracks)
                                   : qarn::previousCdTrack(w.CdTrack, tracks);
    w.MediaPlayer1->setStartPos(w.MediaPlayer1->TrackPosition(w.CdTrack));
}

// The menu's open-and-play of an entry; an unreadable entry only becomes the current one.
static void openAndPlay(TFormOfQarn& w, int index) {
    const QString path = w.Playlist->entry(index);
    if (!qarn::IsReadableFile(path))
        return;
    // A device with nothing open has nothing to stop; refusing the step for it would be wrong.
    if (w.MediaPlayer1->isOpen())
        w.MediaPlayer1->Stop();
    w.MediaPlayer1->setFileName(path);
    w.markPlayingBeforeOpen();
    w.MediaPlayer1->Open();
    w.MediaPlayer1->Play();
    w.markPlaying();
}

void TFormOfQarn::Nexttrack1Click() {
    if (MediaPlayer1->DeviceType() == dtCDAudio) {
        cdStep(*this, Step::Next);
        Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
        return;
    }
    if (Playlist->count() == 1) {
        MediaPlayer1->Play();
        return;
    }
    const int index = qarn::nextIndex(CurrentIndex(), Playlist->count());
    setCurrentIndex(index);
    openAndPlay(*this, index);
}

void TFormOfQarn::Lasttrack1Click() {
    if (MediaPlayer1->DeviceType() == dtCDAudio) {
        cdStep(*this, Step::Previous);
        Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
        return;
    }
    int index = CurrentIndex();
    if (Playlist->count() == 1) {
        // The one entry is opened anew below and starts from the beginning.
        MediaPlayer1->Play();
        index = 0;
    } else {
        index = qarn::previousIndex(index, Playlist->count());
        setCurrentIndex(index);
    }
    openAndPlay(*this, index);
}

void TFormOfQarn::TracksClick(qarn::UpDownArrows::Button button) {
    // The up-down reports a press only when its own 0..100 counter moved.
    const Step step = button == qarn::UpDownArrows::btNext ? Step::Next : Step::Previous;
    if (MediaPlayer1->DeviceType() == dtCDAudio) {
        cdStep(*this, step);
        return;
    }
    if (Playlist->count() == 1) {
        MediaPlayer1->Play();
        return;
    }
    const int index = step == Step::Next ? qarn::nextIndex(CurrentIndex(), Playlist->count())
                                         : qarn::previousIndex(CurrentIndex(), Playlist->count());
    setCurrentIndex(index);
    const QString path = Playlist->entry(index);
    if (!qarn::IsReadableFile(path))
        return;
    if (MediaPlayer1->isOpen())
        MediaPlayer1->Stop();
    MediaPlayer1->setFileName(path);
    Start();
}

// The menu item flips its own tick; random play only changes the choice at the end of a file.
void TFormOfQarn::Randomplay1Click() {}

// The menu item has flipped its tick; the picture follows it.
void TFormOfQarn::RepeatClick() {
    RepeatF->setVisible(!Repeat->isChecked());
    RepeatT->setVisible(Repeat->isChecked());
}

void TFormOfQarn::RepeatFClick() {
    Repeat->setChecked(true);
    RepeatF->hide();
    RepeatT->show();
}

void TFormOfQarn::RepeatTClick() {
    Repeat->setChecked(false);
    RepeatF->show();
    RepeatT->hide();
}
