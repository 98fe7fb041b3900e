// The player's state as the session bus's media-player interface describes it.
#include "core/media/PlayerStatus.h"

#include "core/paths/FileUrl.h"
#include "core/playlist/OpenPatterns.h"

namespace qarn {

QString playbackStatus(const PlayerSnapshot& s) {
    if (s.playing)
        return QStringLiteral("Playing");
    // The position must lie strictly between 0 and the length, so a stop at 0 or at the end reads
    // "Stopped". With an unknown length of -1 no position can pass, so a stopped device then
    // always reads "Stopped". Example: stopped at 30000 of 180000 ms gives "Paused".
    const bool stoppedInside =
        s.mode == MediaMode::Stopped && s.positionMs > 0 && s.positionMs < s.lengthMs;
    // `||` binds before `?:`, so either a real pause or a stop inside the file gives "Paused".
    return s.mode == MediaMode::Paused || stoppedInside ? QStringLiteral("Paused")
                                                        : QStringLiteral("Stopped");
}

QString loopStatus(bool repeat) {
    return repeat ? QStringLiteral("Track") : QStringLiteral("Playlist");
}

std::optional<bool> repeatFromLoopStatus(const QString& status) {
    if (status == u"None" || status == u"Playlist")
        return false;
    if (status == u"Track")
        return true;
    return std::nullopt;
}

QString trackIdPath(const PlayerSnapshot& s) {
    // A file without a playlist entry still counts as no track. The path follows the entry's
    // index, so moving to another entry changes it even when the file is the same.
    if (s.fileName.isEmpty() || s.index < 0)
        return QString::fromLatin1(kNoTrackPath);
    return QStringLiteral("/org/example/qarn/track/%1").arg(s.index);
}

QVariantMap trackMetadata(const PlayerSnapshot& s) {
    QVariantMap m;
    m.insert(QStringLiteral("mpris:trackid"), trackIdPath(s));
    if (s.fileName.isEmpty())
        return m;
    // With no "/" this is -1, so `mid(0)` gives the whole name as the fallback title.
    const qsizetype slash = s.fileName.lastIndexOf('/');
    m.insert(QStringLiteral("xesam:title"),
             s.tags.title.isEmpty() ? s.fileName.mid(slash + 1) : s.tags.title);
    if (!s.tags.artist.isEmpty())
        m.insert(QStringLiteral("xesam:artist"), QStringList{s.tags.artist});
    if (!s.tags.album.isEmpty())
        m.insert(QStringLiteral("xesam:album"), s.tags.album);
    m.insert(QStringLiteral("xesam:url"), fileUrlOfPath(s.fileName));
    // An unknown length leaves mpris:length out. Milliseconds become microseconds, e.g. 180000 ms
    // gives 180000000.
    if (s.lengthMs >= 0)
        m.insert(QStringLiteral("mpris:length"), qlonglong(s.lengthMs) * 1000);
    return m;
}

QVariantMap playerProperties(const PlayerSnapshot& s) {
    const bool haveFile = !s.fileName.isEmpty();
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus(s)},
        {QStringLiteral("LoopStatus"), loopStatus(s.repeat)},
        {QStringLiteral("Shuffle"), s.shuffle},
        {QStringLiteral("Metadata"), trackMetadata(s)},
        {QStringLiteral("CanGoNext"), s.count > 0},
        {QStringLiteral("CanGoPrevious"), s.count > 0},
        {QStringLiteral("CanPlay"), haveFile},
        {QStringLiteral("CanPause"), haveFile},
        {QStringLiteral("CanSeek"), haveFile && s.lengthMs > 0},
    };
}

QVariantMap changedPlayerProperties(const PlayerSnapshot& before, const PlayerSnapshot& after) {
    // Both maps always hold the same keys, so walking one and comparing values finds every change.
    // Metadata compares as a whole map, so any changed tag resends all of it. Equal snapshots give
    // an empty map.
    const QVariantMap a = playerProperties(before);
    const QVariantMap b = playerProperties(after);
    QVariantMap changed;
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (a.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    return changed;
}

const QStringList& supportedMimeTypes() {
    // Built once, on the first call, from `mediaFormats()` as it is then. Types shared by several
    // formats stay duplicated.
    static const QStringList types = [] {
        QStringList t;
        for (const MediaFormat& f : mediaFormats())
            t << f.mimeTypes;
        return t;
    }();
    return types;
}

} // namespace qarn
