// The media device: open, play, pause, stop, seek and the CD's tracks.
#pragma once

#include "core/media/MediaBackend.h"
#include "platform/CdDoor.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// The device's operations are those of MediaBackend, with their times, formats and threading;
// until the first Open() they keep the settings and refuse like a closed device. The engine
// (libmpv, FluidSynth, libcdio and what they pull in) lives in a module loaded by the first
// Open(), so the player starts without it.
class MediaDevice : public QObject {
    Q_OBJECT
public:
    using Mode = MediaMode;

    explicit MediaDevice(QObject* parent = nullptr);
    ~MediaDevice() override;

    TMPDeviceTypes DeviceType() const { return m_deviceType; }
    void setDeviceType(TMPDeviceTypes type);
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName);
    void setCdDevice(const QString& pathOrEmpty);

    void Open();
    void Close();
    bool isOpen() const;
    void Play();
    void Pause();
    void Stop();
    void setPosition(qint64 position);
    qint64 Length() const;
    int Tracks() const;
    qint64 MillisecondsBetween(qint64 from, qint64 to) const;
    qint64 Position() const;
    qint64 TrackPosition(int n) const;
    void setStartPos(qint64 position);
    Mode mode() const;

    // Tests: null audio and video outputs for devices whose first Open comes after the call.
    // Otherwise sound goes to the desktop sound server (PulseAudio, then ALSA), or nowhere when
    // none can be opened, and video to a window of its own.
    static void setNullOutputs(bool on);
    // Tests that run outside the program folder: where the media module is, set before the
    // first device loads it. The program itself loads it only from its own folder.
    static void setModuleDir(const QString& dir);

    // The door of the CD set by setCdDevice: the drive's, or the default drive's when none is
    // set; a CD image's does nothing. Loads the media module when it is not yet loaded; throws
    // EMCIDeviceError when it cannot be.
    std::unique_ptr<qarn::CdDoor> createCdDoor() const;

    // Tests: runs an engine command as the engine's own input would (see MediaBackend).
    void runEngineCommand(const QStringList& args);

signals:
    // The device stopped (its video window was closed) or closed (the file was unloaded by an
    // error or the engine's end) without being asked; emitted from the event loop.
    void stoppedOnItsOwn();

private:
    // Loads the media module (once per process); throws EMCIDeviceError when it cannot.
    static QFunctionPointer moduleEntry(const char* name);
    qarn::playback::MediaBackend& backend();

    TMPDeviceTypes m_deviceType = dtOther;
    QString m_fileName;
    QString m_cdDevice;
    std::optional<qint64> m_startPos;
    std::unique_ptr<qarn::playback::MediaBackend> m_backend;
};
