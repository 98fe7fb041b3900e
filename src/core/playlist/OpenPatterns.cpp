// The media formats, the open dialog's filters and patterns, and the name order used for a
// dropped folder.
#include "core/playlist/OpenPatterns.h"

#include <algorithm>

namespace qarn {

namespace {

// Extensions come in mediaFormats() order, not in the order the kinds are given.
QStringList extensionsOf(std::initializer_list<MediaFormat::Kind> kinds) {
    QStringList extensions;
    for (const MediaFormat& f : mediaFormats())
        if (std::find(kinds.begin(), kinds.end(), f.kind) != kinds.end())
            extensions << f.extension;
    return extensions;
}

} // namespace

const QList<MediaFormat>& mediaFormats() {
    using K = MediaFormat::Kind;
    // Built once, on the first call, and then shared by every caller.
    static const QList<MediaFormat> formats{
        {K::Sound, "mp3", {"audio/mpeg"}},
        {K::Sound, "wav", {"audio/x-wav", "audio/wav"}},
        {K::Sound, "wma", {"audio/x-ms-wma"}},
        {K::Sound, "mid", {"audio/midi", "audio/x-midi"}},
        {K::Video, "avi", {"video/x-msvideo"}},
        {K::Video, "mpeg", {"video/mpeg"}},
        {K::Video, "wmv", {"video/x-ms-wmv"}},
        {K::Playlist, "qpl", {"application/x-qarn-playlist"}},
        {K::Playlist, "wpl", {}},
    };
    return formats;
}

// For example, "Playlists" with {"qpl", "wpl"} gives "Playlists (*.qpl *.QPL *.wpl *.WPL)".
// Mixed-case names such as "Song.Mp3" match neither pattern.
QString nameFilter(const QString& description, const QStringList& extensions) {
    QStringList patterns;
    for (const QString& e : extensions)
        patterns << "*." + e << "*." + e.toUpper();
    return description + " (" + patterns.join(' ') + ')';
}

QStringList openDialogFilters() {
    using K = MediaFormat::Kind;
    return {
        nameFilter(QStringLiteral("All formats"), extensionsOf({K::Sound, K::Video, K::Playlist})),
        nameFilter(QStringLiteral("All sounds"), extensionsOf({K::Sound})),
        nameFilter(QStringLiteral("All video"), extensionsOf({K::Video})),
        nameFilter(QStringLiteral("Playlists"), extensionsOf({K::Playlist})),
        QStringLiteral("All files (*)"),
    };
}

const QStringList& openDialogMediaPatterns() {
    // Built once from the sound and video kinds only, so ".qpl" and ".wpl" files are never taken
    // as media.
    static const QStringList patterns = [] {
        QStringList p;
        for (const QString& e : extensionsOf({MediaFormat::Sound, MediaFormat::Video}))
            p << "*." + e;
        return p;
    }();
    return patterns;
}

bool isOpenDialogMedia(const QString& fileName) {
    for (const QString& p : openDialogMediaPatterns()) {
        // Dropping the "*" leaves the dot, so "xmp3" does not match "*.mp3". The size test needs
        // at least one character before the dot, so a name that is only ".mp3" does not count.
        const QStringView ext = QStringView(p).mid(1); // ".mp3"
        if (fileName.size() > ext.size() && fileName.endsWith(ext, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool nameOrderLess(const QString& a, const QString& b) {
    // For example, "apple" sorts before "Banana" by the folded compare. "B" and "b" fold equal,
    // and the exact compare then puts "B" first, so equal-looking names keep one fixed order.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

} // namespace qarn
