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
#include <QSignalBlocker>
#include <QSlider>
#include <QSystemTrayIcon>

#include <algorithm>
#include <cstdlib>
#include <utility>

void TFormOfQarn::updateSpokenStatus() {
    const QString time = Label1->text().simplified();
    const QString file = Label1->toolTip();
    const QString said = file.isEmpty() || time.isEmpty() ? file + time : file + ", " + time;
    // Changed only with the file or the whole minutes: a reader is not told every tick.
    if (Label1->accessibleName() != said)
        Label1->setAccessibleName(said);
}

void TFormOfQarn::Timer1Timer() {
    // The two bars hide on the eleventh tick after they were last shown or used.
    if (TransparencyBarIdle < 10)
        ++TransparencyBarIdle;
    else
        TrackBar2->hide();
    // A bar the keyboard is on stays until the focus leaves it.
    if (TrackBar2->hasFocus())
        TransparencyBarIdle = 0;
    if (TrackBar3->hasFocus())
        VolumeBarIdle = 0;
    if (VolumeBarIdle < 10)
        ++VolumeBarIdle;
    else
        TrackBar3->hide();
    if (!IsPlaying)
        return;
    try {
        // The queued entry has begun to be heard: it is the current one now, already playing.
        const QString advanced = MediaPlayer1->takeAdvance();
        // Read once a tick: each reading of the position asks the engine's core.
        const qint64 length = MediaPlayer1->Length(); // refused when nothing is open
        const qint64 position = MediaPlayer1->Position();
        const qint64 millisecondsLeft = MediaPlayer1->MillisecondsBetween(position, length);
        const QString left =
            qarn::msg::kTimeLeft.pick(GetLanguage()).arg(qarn::minutesLeft(millisecondsLeft));
        if (left != Label1->text()) {
            Label1->setText(left);
            Label1->adjustSize();
            updateSpokenStatus();
            keyAreaChanged(Label1);
        }
        if (!advanced.isEmpty()) {
            const std::optional<qarn::ChosenAhead> chosen = std::exchange(m_chosenAhead, {});
            if (chosen && chosen->end.action == qarn::EndOfMedia::PlayEntry)
                setCurrentIndex(chosen->end.index);
            // The bar follows the new file, so it moves over its whole width again.
            setPositionRange(length);
            Label1->setToolTip(qarn::fileNameOf(advanced));
            TrayIcon->setToolTip(qarn::fileNameOf(advanced));
        }
        TrackBar1->setValue(int(std::clamp<qint64>(position, 0, TrackBar1->maximum())));
        // No taskbar Start button on this platform: the file-name option has nothing to write.
        if (length != position) {
            chooseAhead(millisecondsLeft);
            return;
        }
        // Nothing followed (a choice too late for the engine, or one that failed to start): the
        // end is handled here, and the choice made again.
        MediaPlayer1->Unqueue();
        m_chosenAhead.reset();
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

qarn::ChoiceInputs TFormOfQarn::choiceInputs() const {
    return {Repeat->isChecked(), Randomplay1->isChecked(), CurrentIndex(), Playlist->count(),
            MediaPlayer1->FileName()};
}

void TFormOfQarn::chooseAhead(qint64 millisecondsLeft) {
    if (MediaPlayer1->DeviceType() == dtCDAudio)
        return;
    const qarn::ChoiceInputs now = choiceInputs();
    if (m_chosenAhead) {
        const int index = m_chosenAhead->end.index;
        const QString atIndex =
            index >= 0 && index < now.count ? Playlist->entry(index) : QString();
        // Opened anew elsewhere (a start, a step, a command), or changed by the user since.
        if (!MediaPlayer1->hasQueued() || !qarn::choiceStillHolds(*m_chosenAhead, now, atIndex)) {
            MediaPlayer1->Unqueue();
            m_chosenAhead.reset();
        }
    }
    if (m_chosenAhead || millisecondsLeft > qarn::kChooseAheadMs ||
        MediaPlayer1->mode() != MediaDevice::Mode::Playing)
        return;
    qarn::ChosenAhead chosen{
        qarn::atEndOfMedia(now.repeat, now.random, now.current, now.count, std::rand()), now,
        now.playing};
    if (chosen.end.action == qarn::EndOfMedia::PlayEntry)
        chosen.path = Playlist->entry(chosen.end.index);
    // An unreadable entry is dropped at the end, as it always was.
    if (!qarn::IsReadableFile(chosen.path))
        return;
    try {
        MediaPlayer1->Queue(chosen.path);
        m_chosenAhead = std::move(chosen);
    } catch (const EMCIDeviceError&) {
        // Opened at the end instead, where a refusal is handled as ever.
    }
}

void TFormOfQarn::seekByKeys(qint64 delta) {
    // The CD's positions are packed track times: its bar moves by the track arrows.
    if (m_start.engineLoading() || !MediaPlayer1->isOpen() ||
        MediaPlayer1->DeviceType() == dtCDAudio)
        return;
    try {
        const qint64 length = MediaPlayer1->Length();
        const qint64 to = std::clamp<qint64>(MediaPlayer1->Position() + delta, 0, length);
        // Seeking leaves the engine paused; a playing file plays on from the new place.
        MediaPlayer1->setPosition(to);
        if (IsPlaying)
            MediaPlayer1->Play();
        const QSignalBlocker shownOnly(TrackBar1);
        TrackBar1->setValue(int(std::clamp<qint64>(to, 0, TrackBar1->maximum())));
        keyHandleMoved(TrackBar1);
    } catch (const EMCIDeviceError&) {
        qarn::showMessage(qarn::msg::kCannotRewind.pick(GetLanguage()));
    }
}

void TFormOfQarn::TrackBar1Change() {
    // The ticks move the bar only while playing, so only the user's moves of a stopped or paused
    // player seek; a drag while playing is undone by the next tick.
    if (!TrackBar1->hasFocus() || IsPlaying)
        return;
    try {
        markNotPlaying();
        MediaPlayer1->Pause();
        MediaPlayer1->setPosition(TrackBar1->value());
    } catch (...) {
        qarn::showMessage(qarn::msg::kCannotRewind.pick(GetLanguage()));
    }
}
