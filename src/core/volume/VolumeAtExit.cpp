// The rule for the system volume at the player's end.
#include "core/volume/VolumeAtExit.h"

namespace qarn {

bool sameLevels(const ChannelLevels& a, const ChannelLevels& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if ((a[i] > b[i] ? a[i] - b[i] : b[i] - a[i]) > kSameLevelSlack)
            return false;
    return true;
}

bool putsStartVolumeBack(const VolumeAtExit& sink) {
    return sink.lastSet && sink.now && sameLevels(*sink.now, *sink.lastSet) &&
           sink.now->size() == sink.start.size() && !sameLevels(*sink.now, sink.start);
}

} // namespace qarn
