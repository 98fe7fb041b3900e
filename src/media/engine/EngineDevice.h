// The media engine: open, play, pause, stop, seek and the CD's tracks, over libmpv.
#pragma once

#include "core/media/MediaBackend.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

namespace qarn::playback {
class MpvEngine;
class MediaSource;
} // namespace qarn::playback

// The media device's operations (see MediaBackend) over libmpv.
class EngineDevice : public qarn::playback::MediaBackend {
public:
    using Mode = MediaMode;

    // Cheap: the player core and the SoundFont are loaded by the first Open().
    EngineDevice();
    ~EngineDevice() override;

    TMPDeviceTypes DeviceType() const { return m_deviceType; }
    void setDeviceType(TMPDeviceTypes type) override { m_deviceType = type; }
    QString FileName() const { return m_fileName; }
    void setFileName(const QString& fileName) override { m_fileName = fileName; }
    void setCdDevice(const QString& pathOrEmpty) override { m_cdDevice = pathOrEmpty; }

    void Open() override;
    void Close() override;
    bool isOpen() const override;
    void Play() override;
    void Pause() override;
    void Stop() override;
    void setPosition(qint64 position) override;
    qint64 Length() const override;
    int Tracks() const override;
    qint64 MillisecondsBetween(qint64 from, qint64 to) const override;
    qint64 Position() const override;
    qint64 TrackPosition(int n) const override;
    void setStartPos(qint64 position) override { m_startPos = position; }
    Mode mode() const override;

    void Queue(const QString& fileName) override;
    void Unqueue() override;
    bool hasQueued() const override { return m_queued.has_value(); }
    QString takeAdvance() override;

    // Set through the module's entry point (see MediaDevice::setNullOutputs).
    static void setNullOutputs(bool on);

    void setStateListener(std::function<void()> listener) override {
        m_listener = std::move(listener);
    }
    void runEngineCommand(const QStringList& args) override;

private:
    void requireOpen() const;
    qarn::playback::MpvEngine& engine();
    std::unique_ptr<qarn::playback::MediaSource> makeFileSource(const QString& path);
    std::unique_ptr<qarn::playback::MediaSource> makeCdSource();
    double lengthSeconds() const;
    void seekTo(qint64 position);
    void resume();
    double currentSeconds() const;
    void stoppedOnItsOwn();
    void closedOnItsOwn();
    void forgetSource();
    // The engine has moved on to the queued file while the open one is still being heard.
    bool inTail() const;
    // Once the queued file is heard, it becomes the open one.
    double heardSeconds() const;
    // The open file was played out and what was queued failed to start: it is opened again.
    void revive();

    TMPDeviceTypes m_deviceType = dtOther;
    QString m_fileName;
    QString m_cdDevice;
    // The engine outlives the source: a MIDI source unregisters its song from the engine.
    std::unique_ptr<qarn::playback::MpvEngine> m_engine;
    std::unique_ptr<qarn::playback::MediaSource> m_source;
    QString m_sourceFile; // the file the source was read from, as it was then; empty for a CD
    mutable Mode m_mode = Mode::NotOpen;
    std::optional<qint64> m_startPos;
    // Where a stopped or paused device stands, in seconds. libmpv's time-pos reads short by the
    // audio buffer after a seek while paused, though playback then resumes at the right place.
    std::optional<double> m_held;
    double m_playFrom = 0; // where the current run of playback started
    std::function<void()> m_listener;

    struct Queued {
        QString fileName;
        QString stamp;
        std::unique_ptr<qarn::playback::MediaSource> source;
        qint64 entry = 0;
    };
    std::optional<Queued> m_queued;
    mutable double m_lastHeard = 0; // seconds, the last position read of the file being heard
    // Played out, with nothing to follow: the queued file failed to start.
    bool m_deadEnd = false;
};
