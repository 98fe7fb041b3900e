// The media device: open, play, pause, stop, seek and the CD's tracks.
#pragma once

#include "core/media/MediaBackend.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QProcess;

// The device's operations are those of MediaBackend, with their times, formats and threading;
// until the first Open() they keep the settings and refuse like a closed device. The engine
// (libmpv, FluidSynth, libcdio and what they pull in) lives in a module loaded by the first
// Open(), so the player starts without it. OpenLater() names a file as open without loading
// the engine at all, and prepareEngine() loads the module off this thread.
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
    // Open() for a file that may never be played: FileName counts as open (stopped at its start)
    // while a helper process, qarn-probe beside the module, checks that it opens and reads its
    // length. openChecked() tells the answer once, from the event loop; a refusal (or a probe
    // that crashed on the file) leaves nothing open, as a failed Open() does; a probe that gives
    // no answer in time leaves the answer to the engine. The engine opens the file for real only
    // when something needs it (Play, Pause, a seek, the length before the answer, the tracks), and
    // then gives the answer itself. Open() or Close() before the answer gives false. With the
    // engine already loaded this is Open() with its answer told the same way.
    void OpenLater();
    // Loads the media module on a worker thread and then calls ready from this thread's event
    // loop; whatever needs the module earlier waits for that load instead of starting its own.
    void prepareEngine(std::function<void()> ready);
    void Close();
    bool isOpen() const;
    void Play();
    void Pause();
    void Stop();
    void setPosition(qint64 position);
    qint64 Length() const;
    // The length without loading the engine: the probe's answer for a file named by OpenLater(),
    // or the open file's; nothing while neither is known.
    std::optional<qint64> knownLength() const;
    int Tracks() const;
    qint64 MillisecondsBetween(qint64 from, qint64 to) const;
    qint64 Position() const;
    qint64 TrackPosition(int n) const;
    void setStartPos(qint64 position);
    Mode mode() const;

    // Gapless advance (see MediaBackend): the queued file follows the open one without a gap;
    // takeAdvance() names it once it is heard, and FileName() is then its name.
    void Queue(const QString& fileName);
    void Unqueue();
    bool hasQueued() const;
    QString takeAdvance();

    // Tests: null audio and video outputs for devices whose first Open comes after the call.
    // Otherwise sound goes to the desktop sound server (PulseAudio, then ALSA), or nowhere when
    // none can be opened, and video to a window of its own.
    static void setNullOutputs(bool on);
    // Tests that run outside the program folder: where the media module is, set before the
    // first device loads it. The program itself loads it only from its own folder.
    static void setModuleDir(const QString& dir);
    // The helper qarn-probe, beside the media module.
    static QString probeProgram();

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
    // The answer to OpenLater().
    void openChecked(bool ok);

private:
    // Loads the media module (once per process); throws EMCIDeviceError when it cannot.
    static QFunctionPointer moduleEntry(const char* name);
    qarn::playback::MediaBackend& backend();
    // Opens the file named by OpenLater() in the engine; throws its refusal.
    void realize();
    void realizeIfLater() const;
    // Ends a pending OpenLater() with its answer.
    void answerLater(bool ok);
    void onProbeFinished();
    void stopProbe();

    // A file named by OpenLater() and not yet opened by the engine.
    struct Later {
        QString fileName;
        std::optional<qint64> length; // known once the probe has answered yes
        bool answered = false;
        QProcess* probe = nullptr;
    };

    TMPDeviceTypes m_deviceType = dtOther;
    QString m_fileName;
    QString m_cdDevice;
    std::optional<qint64> m_startPos;
    std::unique_ptr<qarn::playback::MediaBackend> m_backend;
    std::optional<Later> m_later;
    std::thread m_loader;
};
