// Playlist and CD navigation arithmetic.
#include "core/playlist/Navigation.h"

namespace qarn {

int nextIndex(int current, int count) {
    // A current of -1 gives the first entry. An empty list also gives 0.
    return current + 1 >= count ? 0 : current + 1;
}

int previousIndex(int current, int count) {
    // For an empty list this gives -1.
    return current <= 0 ? count - 1 : current - 1;
}

int randomIndex(int r, int count) {
    // An empty list gives 0 rather than dividing by zero.
    return count > 0 ? r % count : 0;
}

int nextCdTrack(int track, int tracks) {
    return track + 1 > tracks ? 1 : track + 1;
}

int previousCdTrack(int track, int tracks) {
    return track - 1 < 1 ? tracks : track - 1;
}

EndOfMedia atEndOfMedia(bool repeat, bool random, int current, int count, int r) {
    // Fewer than two entries leaves the default: PlayAgain with index -1.
    if (repeat || count < 2)
        return {};
    return {EndOfMedia::PlayEntry, random ? randomIndex(r, count) : nextIndex(current, count)};
}

int currentAfterDropping(int i) {
    return i == 0 ? 1 : 0;
}

qint64 minutesLeft(qint64 millisecondsLeft) {
    // The division truncates, so 119,999 ms shows 1 minute. A negative or zero amount shows 0.
    return millisecondsLeft > 0 ? millisecondsLeft / 60000 : 0;
}

bool choiceStillHolds(const ChosenAhead& c, const ChoiceInputs& now,
                      const QString& pathAtIndexNow) {
    if (!(c.inputs == now))
        return false;
    // PlayAgain does not look at the entry: the playing file is already among the inputs compared
    // above.
    return c.end.action == EndOfMedia::PlayAgain || pathAtIndexNow == c.path;
}

} // namespace qarn
