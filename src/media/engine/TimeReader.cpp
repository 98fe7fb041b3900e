#include "media/engine/TimeReader.h"

#include <mpv/client.h>

#include <condition_variable>
#include <mutex>

namespace qarn::playback {

struct TimeReader::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    mpv_handle* client = nullptr;
    unsigned long asked = 0;
    unsigned long answered = 0;
    bool known = false;
    double seconds = 0;
    bool stop = false;
    bool overdue = false; // the unanswered reading already kept a caller waiting
    std::chrono::steady_clock::time_point askedAt;
};

void TimeReader::serve(const std::shared_ptr<Shared>& s) {
    std::unique_lock lock(s->mutex);
    for (;;) {
        s->changed.wait(lock, [&] { return s->stop || s->asked != s->answered; });
        if (s->stop)
            break;
        const unsigned long request = s->asked;
        lock.unlock();
        double seconds = 0;
        const bool known =
            mpv_get_property(s->client, "time-pos", MPV_FORMAT_DOUBLE, &seconds) >= 0;
        lock.lock();
        s->answered = request;
        s->known = known;
        s->seconds = seconds;
        s->overdue = false;
        s->changed.notify_all();
    }
    lock.unlock();
    mpv_destroy(s->client);
}

TimeReader::TimeReader(mpv_handle* core) : m_shared(std::make_shared<Shared>()) {
    m_shared->client = mpv_create_client(core, "time");
    if (!m_shared->client)
        return;
    // It only reads: none of the core's events are queued for it.
    for (int id = 1; id < 64; ++id)
        mpv_request_event(m_shared->client, mpv_event_id(id), 0);
    m_thread = std::thread(serve, m_shared);
}

TimeReader::~TimeReader() {
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
    }
    m_shared->changed.notify_all();
    // Never joined: letting go of the client takes the core, and a core held up on a sound
    // server would hold the caller too. The thread ends with the shared state it holds; the
    // core's own end waits for that client, within the engine's bound.
    m_thread.detach();
}

TimeReader::Answer TimeReader::read(double* seconds, std::chrono::milliseconds wait) {
    Shared& s = *m_shared;
    if (!s.client)
        return Answer::Unknown;
    std::unique_lock lock(s.mutex);
    if (s.asked == s.answered) {
        ++s.asked;
        s.askedAt = std::chrono::steady_clock::now();
        s.changed.notify_all();
    } else if (s.overdue) {
        return Answer::HeldUp;
    }
    const unsigned long request = s.asked;
    if (!s.changed.wait_for(lock, wait, [&] { return s.answered == request; })) {
        s.overdue = true;
        return Answer::HeldUp;
    }
    if (!s.known)
        return Answer::Unknown;
    *seconds = s.seconds;
    return Answer::Known;
}

bool TimeReader::heldUp() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->overdue && std::chrono::steady_clock::now() - m_shared->askedAt > kHeldUpAfter;
}

} // namespace qarn::playback
