// MIDI files (and their RIFF wrapper): any bytes are refused with a reason or give a song whose
// time map stays inside the song.
#include "FuzzCheck.h"
#include "core/media/MidiFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qarn::playback;
    MidiSong song;
    try {
        song = parseMidiFile(qarn::fuzz::bytesOf(data, size));
    } catch (const MidiFormatError&) {
        return 0;
    }
    FUZZ_CHECK(song.division > 0);
    FUZZ_CHECK(song.totalTicks >= 0);
    FUZZ_CHECK(!song.tempos.empty() && song.tempos.front().tick == 0);
    FUZZ_CHECK(std::isfinite(song.durationSeconds) && song.durationSeconds >= 0);
    for (double s : {-1.0, 0.0, song.durationSeconds / 3, song.durationSeconds, 1e300}) {
        const qint64 tick = song.tickAt(s);
        FUZZ_CHECK(tick >= 0 && tick <= song.totalTicks);
        FUZZ_CHECK(std::isfinite(song.secondsAt(tick)));
    }
    return 0;
}
