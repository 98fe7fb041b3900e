// The system's output volume: the default PulseAudio sink's left and right channels.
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
    // While one write is under way, later ones replace a single waiting value: the server gets
    // at most one write at a time and the last value wins.
    void write(quint32 value);
    // The one call that waits, meant for the end of the program: once the writes asked for before
    // are done, puts saved back unless the server holds it already (so a volume above 100 % that
    // reads as saved is left alone). Waits at most timeoutMs; true when the server ends at saved.
    bool restore(quint32 saved, int timeoutMs = kRestoreWaitMs);

private:
    struct Core;
    std::unique_ptr<Core> core_;
};

} // namespace qarn
