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
    bool idle = false;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->stop = true;
        idle = m_shared->asked == m_shared->answered;
    }
    m_shared->changed.notify_all();
    // A reading still under way ends when the core lets go of it; the thread then finishes
    // with the shared state it holds.
    if (idle)
        m_thread.join();
    else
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
