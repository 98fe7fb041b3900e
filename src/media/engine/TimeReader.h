// The core's time, read on a thread of its own. A core held up (an output waiting on a sound
// server that takes connections and answers nothing) holds up that thread, never the caller's.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

struct mpv_handle;

namespace qarn::playback {

class TimeReader {
public:
    // Reads through a client of its own on core, which must outlive this object's destructor
    // call (the thread then finishes on its own and lets its client go).
    explicit TimeReader(mpv_handle* core);
    ~TimeReader();
    TimeReader(const TimeReader&) = delete;
    TimeReader& operator=(const TimeReader&) = delete;

    enum class Answer { Known, Unknown, HeldUp };
    // Waits at most wait for a reading taken now. While an earlier one is still unanswered it
    // is waited for instead, and not at all once it has kept its caller waiting before.
    Answer read(double* seconds, std::chrono::milliseconds wait);
    // A reading has been waited for longer than a core that is not stuck takes, even a busy one
    // (a sound server's own timeouts are half a minute).
    bool heldUp() const;
    static constexpr std::chrono::milliseconds kHeldUpAfter{1000};

private:
    struct Shared;
    static void serve(const std::shared_ptr<Shared>& s);
    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};

} // namespace qarn::playback
