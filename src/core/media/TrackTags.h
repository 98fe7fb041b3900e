// A media file's own tags (title, artist, album), as the probe process reports them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace qarn {

struct TrackTags {
    QString title;
    QString artist;
    QString album;
    bool operator==(const TrackTags&) const = default;
};

// One "key=value" line per tag that is set; the value's UTF-8 percent-encoded, so that a tag
// holding a line break or "=" stays one line.
QByteArray encodeTrackTags(const TrackTags& tags);
// Unknown keys and malformed lines are passed over.
TrackTags decodeTrackTags(QByteArrayView text);

} // namespace qarn
