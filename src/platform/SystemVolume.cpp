// The system volume over libpulse's threaded main loop.
#include "platform/SystemVolume.h"

#include "core/volume/StereoVolume.h"
#include "core/volume/VolumeAtExit.h"

#include <pulse/pulseaudio.h>

#include <QObject>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>

namespace qarn {

namespace {

using Clock = std::chrono::steady_clock;

pa_volume_t toPulse(quint16 word) {
    return static_cast<pa_volume_t>(std::lround(word * double(PA_VOLUME_NORM) / 65535.0));
}

quint16 fromPulse(pa_volume_t volume) {
    if (volume >= PA_VOLUME_NORM)
        return 65535;
    return static_cast<quint16>(std::lround(volume * 65535.0 / double(PA_VOLUME_NORM)));
}

bool isLeft(pa_channel_position_t p) {
    return p == PA_CHANNEL_POSITION_FRONT_LEFT || p == PA_CHANNEL_POSITION_REAR_LEFT ||
           p == PA_CHANNEL_POSITION_FRONT_LEFT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_LEFT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_LEFT || p == PA_CHANNEL_POSITION_TOP_REAR_LEFT;
}

bool isRight(pa_channel_position_t p) {
    return p == PA_CHANNEL_POSITION_FRONT_RIGHT || p == PA_CHANNEL_POSITION_REAR_RIGHT ||
           p == PA_CHANNEL_POSITION_FRONT_RIGHT_OF_CENTER || p == PA_CHANNEL_POSITION_SIDE_RIGHT ||
           p == PA_CHANNEL_POSITION_TOP_FRONT_RIGHT || p == PA_CHANNEL_POSITION_TOP_REAR_RIGHT;
}

struct Sink {
    uint32_t index = PA_INVALID_INDEX;
    std::string name;
    pa_cvolume volume{};
    pa_channel_map map{};
};

quint32 valueOf(const Sink& sink) {
    pa_volume_t left =
        pa_cvolume_get_position(&sink.volume, &sink.map, PA_CHANNEL_POSITION_FRONT_LEFT);
    pa_volume_t right =
        pa_cvolume_get_position(&sink.volume, &sink.map, PA_CHANNEL_POSITION_FRONT_RIGHT);
    // A sink without front left and right (mono, for one) has one level for both.
    if (!pa_channel_map_has_position(&sink.map, PA_CHANNEL_POSITION_FRONT_LEFT) ||
        !pa_channel_map_has_position(&sink.map, PA_CHANNEL_POSITION_FRONT_RIGHT))
        left = right = pa_cvolume_max(&sink.volume);
    return packStereo(fromPulse(left), fromPulse(right));
}

pa_cvolume volumeFor(const Sink& sink, quint32 value) {
    const pa_volume_t left = toPulse(leftLevel(value));
    const pa_volume_t right = toPulse(rightLevel(value));
    pa_cvolume volume = sink.volume;
    for (unsigned i = 0; i < volume.channels && i < sink.map.channels; ++i) {
        // Each side follows its own word; centre and bass channels follow the louder one.
        const pa_channel_position_t position = sink.map.map[i];
        volume.values[i] = isLeft(position)    ? left
                           : isRight(position) ? right
                                               : std::max(left, right);
    }
    return volume;
}

ChannelLevels levelsOf(const pa_cvolume& volume) {
    return ChannelLevels(volume.values, volume.values + volume.channels);
}

// Wakes the thread waiting in restore().
struct Waiter {
    std::mutex mutex;
    std::condition_variable woken;
    bool done = false;
    bool ok = false;

    void finish(bool result) {
        {
            std::lock_guard lock(mutex);
            done = true;
            ok = result;
        }
        woken.notify_all();
    }
};

struct Job {
    enum Kind { Read, Start, Write, Restore } kind;
    quint32 value = 0;
    SystemVolume::ReadDone done;    // Read, Start
    std::shared_ptr<Waiter> waiter; // Restore
};

} // namespace

// Each job asks for the default sink (a restore: the start sink), then maybe sets its volume. All
// members but receiver are used only with the loop's lock held: by the callbacks on the loop
// thread, and briefly by the public calls to queue a job and wake the loop, so that no libpulse
// work runs on the caller.
struct SystemVolume::Core {
    QObject receiver; // on the creating thread: read answers are posted to it
    pa_threaded_mainloop* loop = nullptr;
    pa_mainloop_api* api = nullptr;
    pa_defer_event* wake = nullptr;
    pa_context* context = nullptr;
    pa_context* dead = nullptr; // disconnected from within a callback, freed later
    pa_time_event* watchdog = nullptr;
    pa_operation* op = nullptr; // the front job's step under way
    std::optional<Sink> sink;
    std::deque<Job> jobs;
    // The default sink found by the start read, and the last volume the player sent to it. The
    // sink is known by name: its index changes when it goes and comes back.
    std::optional<Sink> start;
    std::optional<pa_cvolume> lastSet;
    bool failedBefore = false;
    Clock::time_point lastFailure{};
    std::shared_ptr<Waiter> restoring; // the creating thread's own: the restore asked for

    Core() {
        loop = pa_threaded_mainloop_new();
        if (!loop)
            return;
        api = pa_threaded_mainloop_get_api(loop);
        wake = api->defer_new(api, onWake, this);
        api->defer_enable(wake, 0);
        pa_threaded_mainloop_set_name(loop, "qarn-volume");
        if (pa_threaded_mainloop_start(loop) < 0) {
            api->defer_free(wake);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }

    ~Core() {
        if (!loop)
            return;
        // With the thread gone nothing else touches the members.
        pa_threaded_mainloop_stop(loop);
        if (op) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
        }
        if (watchdog)
            api->time_free(watchdog);
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
        }
        if (dead)
            pa_context_unref(dead);
        api->defer_free(wake);
        pa_threaded_mainloop_free(loop);
    }

    void post(ReadDone done, std::optional<quint32> value) {
        QMetaObject::invokeMethod(
            &receiver, [done = std::move(done), value] { done(value); }, Qt::QueuedConnection);
    }

    // Whether restore() has anything to look at: nothing is owed for a sink the player never
    // wrote to.
    bool restoreOwed() const { return start && lastSet; }

    void refuse(Job& job) {
        if (job.kind == Job::Read || job.kind == Job::Start)
            post(std::move(job.done), std::nullopt);
        else if (job.kind == Job::Restore)
            job.waiter->finish(!restoreOwed());
    }

    // From the public calls; takes the lock.
    void enqueue(Job job) {
        if (!loop) {
            refuse(job);
            return;
        }
        pa_threaded_mainloop_lock(loop);
        if (!context && failedBefore &&
            Clock::now() - lastFailure < std::chrono::milliseconds(kRetryDelayMs)) {
            refuse(job);
        } else if (job.kind == Job::Write && !jobs.empty() && jobs.back().kind == Job::Write &&
                   (jobs.size() > 1 || !op)) {
            jobs.back().value = job.value; // not sent yet: the newer value replaces it
        } else {
            jobs.push_back(std::move(job));
            api->defer_enable(wake, 1);
        }
        pa_threaded_mainloop_unlock(loop);
    }

    static void onWake(pa_mainloop_api* api, pa_defer_event* e, void* userdata) {
        api->defer_enable(e, 0);
        static_cast<Core*>(userdata)->pump();
    }

    // Starts the front job unless one is under way.
    void pump() {
        while (!op && !jobs.empty() && jobs.front().kind == Job::Restore && !restoreOwed()) {
            jobs.front().waiter->finish(true);
            jobs.pop_front();
        }
        if (op || jobs.empty())
            return;
        if (!context) {
            connect();
            return;
        }
        if (pa_context_get_state(context) != PA_CONTEXT_READY)
            return; // onState pumps once connected
        sink.reset();
        const char* name =
            jobs.front().kind == Job::Restore ? start->name.c_str() : "@DEFAULT_SINK@";
        op = pa_context_get_sink_info_by_name(context, name, onSinkInfo, this);
        if (!op) {
            fail();
            return;
        }
        arm();
    }

    void connect() {
        if (dead) {
            pa_context_unref(dead);
            dead = nullptr;
        }
        pa_context* c = pa_context_new(api, "Qarn player");
        if (!c) {
            fail();
            return;
        }
        context = c;
        watchdog = pa_context_rttime_new(c, PA_USEC_INVALID, onWatchdog, this);
        arm();
        pa_context_set_state_callback(c, onState, this);
        // Never start a server of our own: no server means no system volume. A failure may
        // already have been reported through onState.
        if (pa_context_connect(c, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 && context == c)
            fail();
    }

    // Drops the connection and refuses everything queued.
    void fail() {
        if (op) {
            pa_operation_cancel(op);
            pa_operation_unref(op);
            op = nullptr;
        }
        if (watchdog) {
            api->time_free(watchdog);
            watchdog = nullptr;
        }
        if (context) {
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            // This may be one of the context's own callbacks: free it later.
            if (dead)
                pa_context_unref(dead);
            dead = context;
            context = nullptr;
        }
        failedBefore = true;
        lastFailure = Clock::now();
        std::deque<Job> refused;
        refused.swap(jobs);
        for (Job& job : refused)
            refuse(job);
    }

    void arm() {
        if (watchdog)
            pa_context_rttime_restart(context, watchdog,
                                      pa_rtclock_now() + kTimeoutMs * PA_USEC_PER_MSEC);
    }

    void disarm() {
        if (watchdog)
            pa_context_rttime_restart(context, watchdog, PA_USEC_INVALID);
    }

    void stepDone() {
        pa_operation_unref(op);
        op = nullptr;
        disarm();
    }

    void jobDone() {
        jobs.pop_front();
        pump();
    }

    static void onWatchdog(pa_mainloop_api*, pa_time_event*, const struct timeval*,
                           void* userdata) {
        static_cast<Core*>(userdata)->fail();
    }

    static void onState(pa_context* c, void* userdata) {
        auto* core = static_cast<Core*>(userdata);
        const pa_context_state_t state = pa_context_get_state(c);
        if (state == PA_CONTEXT_READY) {
            core->disarm();
            core->pump();
        } else if (!PA_CONTEXT_IS_GOOD(state)) {
            core->fail();
        }
    }

    static void onSinkInfo(pa_context* c, const pa_sink_info* info, int eol, void* userdata) {
        auto* core = static_cast<Core*>(userdata);
        if (eol == 0) {
            if (info && !core->sink)
                core->sink = Sink{info->index, info->name ? info->name : "", info->volume,
                                  info->channel_map};
            return;
        }
        core->stepDone();
        // An error (eol < 0), such as no default sink, counts as no output; for a restore only
        // a sink that is no more counts as gone, any other error as no answer.
        if (eol < 0 && core->jobs.front().kind == Job::Restore &&
            pa_context_errno(c) != PA_ERR_NOENTITY) {
            core->jobs.front().waiter->finish(false);
            return core->jobDone();
        }
        core->sinkArrived(eol > 0 ? core->sink : std::nullopt);
    }

    void sinkArrived(const std::optional<Sink>& found) {
        Job& job = jobs.front();
        if (job.kind == Job::Read || job.kind == Job::Start) {
            if (job.kind == Job::Start) {
                start = found;
                lastSet.reset();
            }
            post(std::move(job.done), found ? std::optional(valueOf(*found)) : std::nullopt);
            return jobDone();
        }
        pa_cvolume volume;
        if (job.kind == Job::Restore) {
            const VolumeAtExit facts{levelsOf(start->volume), levelsOf(*lastSet),
                                     found ? std::optional(levelsOf(found->volume)) : std::nullopt};
            if (!putsStartVolumeBack(facts)) {
                job.waiter->finish(true);
                return jobDone();
            }
            volume = start->volume;
        } else {
            if (!found)
                return jobDone();
            volume = volumeFor(*found, job.value);
            // Counted as sent: a write that is lost leaves the sink at a level that is not this
            // one, which the rule at the end takes for a change made elsewhere.
            if (start && found->name == start->name)
                lastSet = volume;
        }
        op = pa_context_set_sink_volume_by_index(context, found->index, &volume, onSet, this);
        if (!op)
            return fail();
        arm();
    }

    static void onSet(pa_context*, int success, void* userdata) {
        auto* core = static_cast<Core*>(userdata);
        core->stepDone();
        Job& job = core->jobs.front();
        if (job.waiter)
            job.waiter->finish(success != 0);
        core->jobDone();
    }
};

SystemVolume::SystemVolume() : core_(std::make_unique<Core>()) {}

SystemVolume::~SystemVolume() = default;

void SystemVolume::requestRead(ReadDone done) {
    core_->enqueue(Job{Job::Read, 0, std::move(done), nullptr});
}

void SystemVolume::requestStart(ReadDone done) {
    core_->enqueue(Job{Job::Start, 0, std::move(done), nullptr});
}

void SystemVolume::write(quint32 value) {
    core_->enqueue(Job{Job::Write, value, nullptr, nullptr});
}

void SystemVolume::beginRestore() {
    if (core_->restoring)
        return;
    core_->restoring = std::make_shared<Waiter>();
    core_->enqueue(Job{Job::Restore, 0, nullptr, core_->restoring});
}

bool SystemVolume::restore(int timeoutMs) {
    beginRestore();
    const auto waiter = core_->restoring;
    bool ok = false;
    {
        std::unique_lock lock(waiter->mutex);
        waiter->woken.wait_for(lock, std::chrono::milliseconds(qMax(timeoutMs, 0)),
                               [&] { return waiter->done; });
        ok = waiter->done && waiter->ok;
    }
    if (!ok)
        std::fprintf(stderr, "qarn-player: gave up putting the system volume back\n");
    return ok;
}

} // namespace qarn
