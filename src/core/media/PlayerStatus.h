// What the desktop's media controls are told about the player: a snapshot of its state and the
// values the media-player interface of the session bus gives for it.
#pragma once

#include "core/media/MediaBackend.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qarn {

struct PlayerSnapshot {
    bool playing = false;                // IsPlaying
    MediaMode mode = MediaMode::NotOpen; // the device's own state
    QString fileName;                    // the device's file; empty: none
    qint64 lengthMs = -1;                // -1: not known
    int index = -1;                      // the current playlist entry
    int count = 0;                       // playlist entries
    bool repeat = false;
    bool shuffle = false;
};

// "Playing", "Paused" or "Stopped".
QString playbackStatus(const PlayerSnapshot& s);
// "Playlist" with Repeat ticked, else "None"; and back: true for "Playlist" and "Track" (the
// player repeats the list only), false for "None", nothing for any other text.
QString loopStatus(bool repeat);
std::optional<bool> repeatFromLoopStatus(const QString& status);

// The object path that names the current track; the bus's "no track" path when none.
QString trackIdPath(const PlayerSnapshot& s);
inline constexpr char kNoTrackPath[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The track's metadata; mpris:trackid is given as a path text, the caller makes it a path.
QVariantMap trackMetadata(const PlayerSnapshot& s);

// The player interface's properties that differ between two snapshots, with their new values.
QVariantMap changedPlayerProperties(const PlayerSnapshot& before, const PlayerSnapshot& after);
// The same properties, all of them.
QVariantMap playerProperties(const PlayerSnapshot& s);

// The MIME types the player claims (the open dialog's formats and its own playlists).
const QStringList& supportedMimeTypes();

} // namespace qarn
