// The system's output volume: the default PulseAudio sink's left and right channels, and the
// volume found at start put back on its own sink at the end.
#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

namespace qarn {

// The default sink's volume as one 32-bit value: low word left, high word right, 0..65535 mapped
// linearly onto 0..100 % (a volume above 100 % reads as 65535).
//
// Requests return at once. A libpulse thread owned by the object talks to the server and serves
// requests one at a time, in the order they were made; read answers are posted to the thread that
// created the object, which must run a Qt event loop. The connection is made on first use and
// kept. A step the server leaves unanswered for kTimeoutMs drops the connection; whatever is queued
// then, or asked for without a sound server, is refused quietly (reads answer nothing), and after
// a failed or dropped connection requests are refused at once for kRetryDelayMs.
class SystemVolume {
public:
    static constexpr int kTimeoutMs = 1000;
    static constexpr int kRetryDelayMs = 2000;
    // The longest restore() at close should take.
    static constexpr int kRestoreWaitMs = 2 * kTimeoutMs;

    using ReadDone = std::function<void(std::optional<quint32>)>;

    SystemVolume();
    // Stops the libpulse thread first; answers not delivered by then are dropped.
    ~SystemVolume();
    SystemVolume(const SystemVolume&) = delete;
    SystemVolume& operator=(const SystemVolume&) = delete;

    // done gets the volume later on the creating thread, never within this call: nothing when
    // there is no sound server or no output. The answer includes every write asked for before.
    void requestRead(ReadDone done);
    // A read whose sink becomes the one restore() looks after: its name and its levels channel
    // by channel are kept, and the player's later writes to it are followed.
    void requestStart(ReadDone done);
    // While one write is under way, later ones replace a single waiting value: the server gets
    // at most one write at a time and the last value wins.
    void write(quint32 value);
    // The one call that waits, meant for the end of the program: once the requests made before
    // are done, puts the levels found by requestStart() back on that sink, by name, when
    // core/volume/VolumeAtExit.h says so. A sink the player never wrote to costs no request.
    // Waits at most timeoutMs; false, and a line on stderr, when the server did not answer or
    // refused the write.
    bool restore(int timeoutMs = kRestoreWaitMs);
    // Starts the restore without waiting; a later restore() waits for this one.
    void beginRestore();

private:
    struct Core;
    std::unique_ptr<Core> core_;
};

} // namespace qarn
