// Packed CD times and the table of contents' arithmetic.
#include "core/media/CdToc.h"

#include <algorithm>

namespace qarn::playback {

bool CdToc::isConsistent() const {
    if (starts.size() < 2 || !std::is_sorted(starts.begin(), starts.end()))
        return false;
    // The span is computed in qint64 so that extreme sector numbers cannot overflow int before the
    // kMaxFrames check.
    const qint64 span = qint64(starts.back()) - starts.front();
    return span > 0 && span <= kMaxFrames;
}

quint32 CdToc::packedAt(int frame) const {
    frame = std::clamp(frame, 0, totalFrames());
    // For example, with starts {150, 10000, 20000} and frame 9900, the sector is 10050. That gives
    // index 1 and rel 50, packed as track firstTrack+1, 0 min, 0 s, 50 frames.
    const int sector = starts.front() + frame;
    // The last track whose start is not after the sector (the lead-out belongs to the last track).
    int index = trackCount() - 1;
    // Index 0 is the floor, so no sector can fall before the first track.
    while (index > 0 && starts[size_t(index)] > sector)
        --index;
    const int rel = sector - starts[size_t(index)];
    const quint32 track = quint32(firstTrack + index) & 0xFF;
    const quint32 minutes = quint32(rel / (60 * kFramesPerSecond)) & 0xFF;
    const quint32 seconds = quint32(rel / kFramesPerSecond % 60);
    const quint32 frames = quint32(rel % kFramesPerSecond);
    return track | (minutes << 8) | (seconds << 16) | (frames << 24);
}

int CdToc::frameOf(quint32 packed) const {
    const int track = int(packed & 0xFF);
    if (track == 0)
        return 0;
    // A track number off the disc clamps to its first or last track.
    const int index = std::clamp(track - firstTrack, 0, trackCount() - 1);
    const int rel = int((packed >> 8) & 0xFF) * 60 * kFramesPerSecond +
                    int((packed >> 16) & 0xFF) * kFramesPerSecond + int((packed >> 24) & 0xFF);
    // The track's offset from the disc start plus the time within it; a packed time beyond the
    // disc clamps to its end.
    return std::clamp(starts[size_t(index)] - starts.front() + rel, 0, totalFrames());
}

quint32 CdToc::trackStart(int n) const {
    // An n of 0 or past the last track clamps to the first or last track. The packed value holds
    // only the track byte, with zero minutes, seconds and frames.
    const qint64 index = std::clamp<qint64>(qint64(n) - 1, 0, trackCount() - 1);
    return quint32(firstTrack + index) & 0xFF;
}

} // namespace qarn::playback
