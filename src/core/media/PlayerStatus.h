// What the desktop's media controls are told about the player: a snapshot of its state and the
// values the media-player interface of the session bus gives for it.
#pragma once

#include "core/media/MediaBackend.h"
#include "core/media/TrackTags.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace qarn {

struct PlayerSnapshot {
    bool playing = false;                // IsPlaying
    MediaMode mode = MediaMode::NotOpen; // the device's own state
    QString fileName;                    // the device's file; empty: none
    TrackTags tags;                      // the file's own tags, as far as known
    qint64 lengthMs = -1;                // -1: not known
    qint64 positionMs = 0;               // where the device stands
    int index = -1;                      // the current playlist entry
    int count = 0;                       // playlist entries
    bool repeat = false;
    bool shuffle = false;
    bool operator==(const PlayerSnapshot&) const = default;
};

// "Playing", "Paused" or "Stopped". A device stopped inside the file (the menu's Stop, a seek
// while not playing) plays on from there, as after a pause: the interface calls that "Paused",
// since its clients take "Stopped" to stand at the start and show the position as 0.
QString playbackStatus(const PlayerSnapshot& s);
// Repeat replays the current entry: "Track" with it ticked; without it the end of the list
// wraps to its start, "Playlist". Back: true for "Track", false for "Playlist" and "None" (the
// player cannot stop at the list's end, so it goes on as without Repeat), nothing for any other
// text.
QString loopStatus(bool repeat);
std::optional<bool> repeatFromLoopStatus(const QString& status);

// The object path that names the current track; the bus's "no track" path when none.
QString trackIdPath(const PlayerSnapshot& s);
inline constexpr char kNoTrackPath[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// The track's metadata; mpris:trackid is given as a path text, the caller makes it a path. The
// title is the tags' title, else the file name; artist and album only when tagged.
QVariantMap trackMetadata(const PlayerSnapshot& s);

// The player interface's properties that differ between two snapshots, with their new values.
QVariantMap changedPlayerProperties(const PlayerSnapshot& before, const PlayerSnapshot& after);
// The same properties, all of them.
QVariantMap playerProperties(const PlayerSnapshot& s);

// The MIME types the player claims (the open dialog's formats and its own playlists).
const QStringList& supportedMimeTypes();

} // namespace qarn
