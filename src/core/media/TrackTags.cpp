// The probe's report of a file's tags.
#include "core/media/TrackTags.h"

#include <QList>

namespace qarn {

namespace {

// Encoding and decoding share this one table of wire key and member, so a new tag needs one row
// here.
struct Field {
    const char* key;
    QString TrackTags::*member;
};
const Field kFields[] = {
    {"title", &TrackTags::title},
    {"artist", &TrackTags::artist},
    {"album", &TrackTags::album},
};

} // namespace

QByteArray encodeTrackTags(const TrackTags& tags) {
    QByteArray out;
    for (const Field& f : kFields) {
        const QString& value = tags.*f.member;
        // Empty tags are left out, and decoding leaves a missing key empty, so the two read the
        // same.
        if (!value.isEmpty())
            out += QByteArray(f.key) + '=' + value.toUtf8().toPercentEncoding() + '\n';
    }
    return out;
}

TrackTags decodeTrackTags(QByteArrayView text) {
    TrackTags tags;
    for (const QByteArray& line : text.toByteArray().split('\n')) {
        const qsizetype eq = line.indexOf('=');
        // Skips lines without "=" and lines with an empty key, including the empty piece after the
        // final "\n".
        if (eq <= 0)
            continue;
        const QByteArray key = line.left(eq);
        for (const Field& f : kFields)
            if (key == f.key)
                tags.*f.member =
                    QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(eq + 1))).trimmed();
    }
    return tags;
}

} // namespace qarn
