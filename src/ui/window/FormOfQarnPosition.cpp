// The 100 ms tick (idle bars, time left, position, end of media) and seeking with the position bar.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/paths/PathParts.h"
#include "core/playlist/Navigation.h"
#include "core/playlist/PlaylistModel.h"
#include "media/MediaDevice.h"
#include "platform/Files.h"
#include "ui/ErrorBox.h"

#include <QAction>
#include <QLabel>
#include <QSlider>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstdlib>

void TFormOfQarn::Timer1Timer() {
    // The two bars hide on the eleventh tick after they were last shown or used.
    if (TransparencyBarIdle < 10)
        ++TransparencyBarIdle;
    else
        TrackBar2->hide();
    if (VolumeBarIdle < 10)
        ++VolumeBarIdle;
    else
        TrackBar3->hide();
    if (!IsPlaying)
        return;
    try {
        // Read once a tick: each reading of the position asks the engine's core.
        const qint64 length = MediaPlayer1->Length(); // refused when nothing is open
        const qint64 position = MediaPlayer1->Position();
        const qint64 left = qarn::minutesLeft(MediaPlayer1->MillisecondsBetween(position, length));
        Label1->setText(qarn::msg::kTimeLeft.pick(GetLanguage()).arg(left));
        Label1->adjustSize();
        TrackBar1->setValue(int(std::clamp<qint64>(position, 0, TrackBar1->maximum())));
        // No taskbar Start button on this platform: the file-name option has nothing to write.
        if (length != position)
            return;
        const qarn::EndOfMedia next =
            qarn::atEndOfMedia(Repeat->isChecked(), Randomplay1->isChecked(), CurrentIndex(),
                               Playlist->count(), std::rand());
        if (next.action == qarn::EndOfMedia::PlayAgain) {
            MediaPlayer1->Play(); // at its end it starts from the beginning
            return;
        }
        setCurrentIndex(next.index);
        const QString path = Playlist->entry(next.index);
        if (qarn::IsReadableFile(path)) {
            MediaPlayer1->setFileName(path);
            MediaPlayer1->Open();
            MediaPlayer1->Play();
            // The bar follows the new file, so it moves over its whole width again.
            setPositionRange(MediaPlayer1->Length());
            Label1->setToolTip(qarn::fileNameOf(path));
            TrayIcon->setToolTip(qarn::fileNameOf(path));
        } else {
            // The device still stands at its end: the next tick drops the next unreadable one.
            setCurrentIndex(qarn::currentAfterDropping(next.index));
            Playlist->RemoveEntry(next.index);
        }
    } catch (...) {
        markNotPlaying();
        // Refused when nothing is open; that refusal is reported once, since the ticks after
        // this one see IsPlaying false.
        MediaPlayer1->Stop();
    }
}

void TFormOfQarn::TrackBar1Change() {
    // The ticks move the bar only while playing, so only the user's moves of a stopped or paused
    // player seek; a drag while playing is undone by the next tick.
    if (!TrackBar1->hasFocus() || IsPlaying)
        return;
    try {
        Pause->hide();
        MediaPlayer1->Pause();
        MediaPlayer1->setPosition(TrackBar1->value());
        IsPlaying = false;
    } catch (...) {
        IsPlaying = false;
        qarn::showMessage(qarn::msg::kCannotRewind.pick(GetLanguage()));
    }
}
