// The volume bar over the system volume, read at start and written by the bar, and the CD
// button: the door and the start of the CD.
#include "ui/window/FormOfQarn.h"

#include "core/language/Bilingual.h"
#include "core/media/CdDoor.h"
#include "core/paths/PathParts.h"
#include "core/volume/StereoVolume.h"
#include "media/MediaDevice.h"
#include "platform/SystemVolume.h"
#include "ui/ErrorBox.h"

#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

namespace {

// A door that cannot be had (the media module missing) is a door that refuses: no effect, no
// report, as for a drive without a tray motor.
void tryDoor(TFormOfQarn& w, void (qarn::CdDoor::*command)()) {
    try {
        (w.cdDoor()->*command)();
    } catch (...) {
    }
}

} // namespace

qarn::CdDoor* TFormOfQarn::cdDoor() {
    if (!m_cdDoor)
        m_cdDoor = MediaPlayer1->createCdDoor();
    return m_cdDoor.get();
}

void TFormOfQarn::setCdDoor(std::unique_ptr<qarn::CdDoor> door) {
    m_cdDoor = std::move(door);
}

void TFormOfQarn::VolumeTMouseMove() {
    // One bar at a time; the window grows to take it in.
    setAutoSize(true);
    TrackBar3->show();
    TrackBar2->hide();
    VolumeBarIdle = 0;
}

void TFormOfQarn::TrackBar3Change() {
    const auto level = quint16(TrackBar3->value());
    // Both channels get the bar's level. Without a sound server the write is dropped quietly.
    systemVolume()->write(qarn::packStereo(level, level));
    VolumeBarIdle = 0;
}

void TFormOfQarn::CdEjectClick() {
    if (!CdDoorOpen) {
        tryDoor(*this, &qarn::CdDoor::open);
    } else {
        try {
            tryDoor(*this, &qarn::CdDoor::close);
            MediaPlayer1->setDeviceType(dtCDAudio);
            CdTrack = 1;
            MediaPlayer1->Open();
            MediaPlayer1->Play();
            Label1->setToolTip(qarn::fileNameOf(MediaPlayer1->FileName()));
        } catch (...) {
            qarn::showMessage(qarn::msg::kCannotPlay.pick(GetLanguage()));
        }
    }
    // The player knows the door only from its own clicks, so the state flips whatever happened.
    CdDoorOpen = !CdDoorOpen;
}

qarn::SystemVolume* TFormOfQarn::systemVolume() {
    if (!m_systemVolume)
        m_systemVolume = std::make_unique<qarn::SystemVolume>();
    return m_systemVolume.get();
}

void TFormOfQarn::readSystemVolume() {
    systemVolume()->requestStart([this](std::optional<quint32> volume) {
        if (!volume)
            return;
        SavedVolume = *volume;
        SavedVolumeKnown = true;
        // Showing the volume is not setting it: written back, a volume above 100 % would drop
        // to 100 % and the right channel would take the left one's level.
        const QSignalBlocker showOnly(TrackBar3);
        TrackBar3->setValue(qarn::leftLevel(SavedVolume));
    });
}
