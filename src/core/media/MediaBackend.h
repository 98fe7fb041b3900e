// What the media device asks of its engine, and the types both sides share.
#pragma once

#include "core/media/CdDoor.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

// The device's refusals; what() is the message for the user.
class EMCIDeviceError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

enum TMPDeviceTypes { dtAutoSelect, dtCDAudio, dtOther };

enum class MediaMode { NotOpen, Stopped, Playing, Paused };

// What the device's operations refuse with when nothing is open.
inline constexpr char kNotOpenMessage[] = "No MCI device open";

namespace qarn::playback {

// The media device's operations. MediaDevice offers them to the program and forwards them to
// an implementation in the media module, which carries libmpv, FluidSynth and libcdio so that
// they are loaded only when the first file is opened.
//
// Times are milliseconds for files. For the CD they are packed: track number in the low byte,
// then minutes, seconds and frames (1/75 s) within that track; Length() is the packed position
// of the end of the disc, so Position() == Length() means "at the end" in both formats.
//
// Everything runs on the UI thread and every operation is finished when it returns, except
// that Play() returns as soon as playback has started.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual void setDeviceType(TMPDeviceTypes type) = 0;
    virtual void setFileName(const QString& fileName) = 0;
    // The CD to open: a drive or a .cue image; empty means libcdio's default drive.
    virtual void setCdDevice(const QString& pathOrEmpty) = 0;

    // Closes what is open, then opens FileName (by its extension: .mid/.midi/.rmi through the
    // synthesizer, anything else directly) or, for dtCDAudio, the CD. Throws EMCIDeviceError
    // with the reason on failure and then leaves nothing open. Opens paused at the start.
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool isOpen() const = 0;

    // The following throw EMCIDeviceError(kNotOpenMessage) when nothing is open.
    // Play: from the start position if one was set since the last play, else from the current
    // position, going back to the start first when the position is the length.
    virtual void Play() = 0;
    virtual void Pause() = 0; // playing: pause; paused: resume; otherwise nothing
    virtual void Stop() = 0;  // stays at the current position
    // A seek; afterwards the device is stopped at the new position.
    virtual void setPosition(qint64 position) = 0;
    virtual qint64 Length() const = 0;
    virtual int Tracks() const = 0;
    // Milliseconds from one position to a later one, in both formats (the CD's from its table
    // of contents, since packed times cannot be subtracted).
    virtual qint64 MillisecondsBetween(qint64 from, qint64 to) const = 0;

    // Never throws; 0 when nothing is open.
    virtual qint64 Position() const = 0;
    // Start of track n (n from 1): 0 for files, the packed track start for the CD.
    virtual qint64 TrackPosition(int n) const = 0;
    // Used by the next Play only.
    virtual void setStartPos(qint64 position) = 0;
    virtual MediaMode mode() const = 0;

    // Gapless advance: fileName is opened to follow the open file at once when its last sample
    // has been played (the same name repeats it). One file is queued at a time; queueing again
    // replaces it. Throws EMCIDeviceError when the file cannot be queued (nothing is then
    // queued), or when nothing is open. Open, Close, Stop, a seek and a set start position drop
    // what is queued.
    virtual void Queue(const QString& fileName) = 0;
    // Drops what is queued; if the engine has already moved on to it while the open file is
    // still being heard, the open file is reopened where it is heard and goes on from there.
    virtual void Unqueue() = 0;
    virtual bool hasQueued() const = 0;
    // The name of the queued file once, when its first sample is heard: it is then the open
    // file (playing, at its start) and nothing is queued. Empty otherwise. Until then the open
    // file's position and length are those of the file still heard.
    virtual QString takeAdvance() = 0;

    // Called on the UI thread from the event loop (never inside one of the calls above) when
    // the device stopped or closed without being asked: its video window was closed (stopped,
    // the position kept) or the file was unloaded (an error in it, the engine's end).
    virtual void setStateListener(std::function<void()> listener) = 0;
    // Tests: runs an engine command as the engine's own input would, e.g. "keypress CLOSE_WIN".
    virtual void runEngineCommand(const QStringList& args) = 0;
};

} // namespace qarn::playback

// Entry points of the media module, looked up by name when it is loaded. The CD door's drive is
// a device path as the file system spells it, empty for the default drive.
extern "C" {
using QarnCreateMediaBackend = qarn::playback::MediaBackend* (*)(bool nullOutputs);
using QarnCreateCdDoor = qarn::CdDoor* (*)(const char* drive);
}
inline constexpr char kQarnCreateMediaBackend[] = "qarn_create_media_backend";
inline constexpr char kQarnCreateCdDoor[] = "qarn_create_cd_door";
