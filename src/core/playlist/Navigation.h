// Moving through the playlist and the CD: the next and previous entry, the choice at the end of
// a file, the CD's track step, and the time left.
#pragma once

#include <QString>
#include <QtGlobal>

namespace qarn {

// The entry after current, the first after the last.
int nextIndex(int current, int count);
// The entry before current, the last before the first (or when there is no current entry).
int previousIndex(int current, int count);
// r mod count for a generator's number r >= 0; 0 for an empty list.
int randomIndex(int r, int count);

// The CD's track after or before track, wrapping within 1..tracks.
int nextCdTrack(int track, int tracks);
int previousCdTrack(int track, int tracks);

// What the tick does when the media stands at its end.
struct EndOfMedia {
    enum Action { PlayAgain, PlayEntry } action = PlayAgain;
    int index = -1; // for PlayEntry: the entry to play next
};
// Repeat, or a single entry, plays the media again; otherwise the next entry in order or, in
// random play, the entry for the generator's number r (it may be the one just finished).
EndOfMedia atEndOfMedia(bool repeat, bool random, int current, int count, int r);

// The end of media is decided this long before the end, so that the next entry can follow the
// open one without a gap: long enough for the engine to open it ahead and to fill the output.
inline constexpr qint64 kChooseAheadMs = 3000;

// What the end's choice was made from, ahead of the end; it holds while all of it still does.
struct ChoiceInputs {
    bool repeat = false;
    bool random = false;
    int current = -1;
    int count = 0;
    QString playing; // the file whose end it follows
    bool operator==(const ChoiceInputs&) const = default;
};
struct ChosenAhead {
    EndOfMedia end;
    ChoiceInputs inputs;
    QString path; // the file to follow: the one playing again, or the chosen entry's
};
// The choice still stands: made from the same inputs, and the chosen entry still names the same
// file (pathAtIndexNow: the entry end.index names now, for PlayEntry).
bool choiceStillHolds(const ChosenAhead& c, const ChoiceInputs& now, const QString& pathAtIndexNow);

// Where the current entry goes when entry i turned out unreadable and is dropped: to the first
// entry, or the second when the dropped one was the first.
int currentAfterDropping(int i);

// Whole minutes left, truncated; nothing left shows 0.
qint64 minutesLeft(qint64 millisecondsLeft);

} // namespace qarn
