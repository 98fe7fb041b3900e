// The playing state and the play/pause, stop and stop-in-place commands; Start.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/media/PositionScale.h"
#include "core/paths/PathParts.h"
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
            setMenuCaption(Play1, qarn::msg::kPlayCaption.pick(GetLanguage()));
            MediaPlayer1->Pause();
            Pause->hide();
            IsPlaying = false;
        } else {
            setMenuCaption(Play1, qarn::msg::kPauseCaption.pick(GetLanguage()));
            // A last file whose check did not answer at start is opened by this play: the bar
            // learns its length now.
            const bool lengthKnown = MediaPlayer1->knownLength().has_value();
            MediaPlayer1->Play();
            if (!lengthKnown)
                setPositionRange(MediaPlayer1->Length());
            Pause->show();
            IsPlaying = true;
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
    Pause->hide();
    setMenuCaption(Play1, qarn::msg::kPlayCaption.pick(GetLanguage()));
    IsPlaying = false;
    MediaPlayer1->Stop();
    MediaPlayer1->setPosition(0);
}

void TFormOfQarn::Stop1Click() {
    MediaPlayer1->Stop();
    setMenuCaption(Play1, qarn::msg::kPlayCaption.pick(GetLanguage()));
    Pause->hide();
    IsPlaying = false;
}
