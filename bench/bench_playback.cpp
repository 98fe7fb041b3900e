// Playback benchmark: time to open MP3 and MIDI files, CPU and memory while playing an MP3 in this
// process; then the real player playing an MP3: resident memory by mapping, CPU and wakeups with
// its tick running, and what a Stop and a minute of rest give back.
#include "MediaFixtures.h"
#include "media/MediaDevice.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

// User plus system CPU time of this process so far, in seconds; a difference over a wall interval
// gives the share of a core, e.g. 0.3 s over 20 s is 1.5 %.
double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The first number after key in /proc/self/status, in kB for the keys used here; key carries its
// colon, e.g. "VmHWM:"; -1 when the file or the key is missing.
qint64 statusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Waits by running a local event loop, so the 100 ms tick and other queued events keep being
// handled during the wait, which a sleep would hold back.
void spin(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Reachable means pactl info ends normally with exit code 0 within 3 s.
bool soundServerReachable() {
    QProcess p;
    p.start(QStringLiteral("pactl"), {QStringLiteral("info")});
    return p.waitForFinished(3000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A private PulseAudio with a null sink, for runs outside scripts/bench.sh.
struct PrivateServer {
    QTemporaryDir runtime{QDir::tempPath() + "/qarn-bench-XXXXXX"};
    QProcess daemon;
    bool start() {
        if (QStandardPaths::findExecutable(QStringLiteral("pulseaudio")).isEmpty())
            return false;
        // The runtime folder, under which the daemon's socket lies, is opened to its owner only.
        QFile::setPermissions(runtime.path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Both variables go into this process's environment, so pactl, parec, the daemon and
        // libmpv started afterwards all use the private server.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(runtime.path()) + "/pulse/native");
        // -n skips the default start-up script, so only the two modules given are loaded: a null
        // sink named bench and the native Unix socket protocol; an idle time of -1 keeps the
        // daemon alive without clients.
        daemon.start(QStringLiteral("pulseaudio"), {"--daemonize=no", "--exit-idle-time=-1", "-n",
                                                    "--load=module-null-sink sink_name=bench",
                                                    "--load=module-native-protocol-unix"});
        // Up to 100 checks with 100 ms between, about ten seconds plus the checks' own time.
        for (int i = 0; i < 100 && !soundServerReachable(); ++i)
            spin(100);
        return soundServerReachable();
    }
    // Stops the daemon only if one was started, waiting up to 3 s for it to end.
    ~PrivateServer() {
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(3000);
        }
    }
};

// RMS of what the default sink's monitor hears over about a second.
double heardLevel() {
    QProcess rec;
    // Raw signed 16-bit stereo at 44.1 kHz from the monitor of the default sink.
    rec.start(QStringLiteral("parec"), {"--raw", "--format=s16le", "--channels=2", "--rate=44100",
                                        "--device=@DEFAULT_MONITOR@"});
    // -1 only when parec does not start; main then reports the check as not done.
    if (!rec.waitForStarted(2000))
        return -1;
    // About 1.2 s of recording, then parec is ended and whatever it wrote is read.
    spin(1200);
    rec.terminate();
    rec.waitForFinished(2000);
    const QByteArray pcm = rec.readAllStandardOutput();
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    double sum = 0;
    // Left and right samples count alike; 1.2 s gives about 44,100 x 2 x 1.2 = 105,840 samples.
    const qsizetype n = pcm.size() / 2;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    // Root mean square of all samples, 0 when nothing was recorded; main counts above 50 as heard.
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Times of Open in milliseconds: the first open alone, then the median and maximum of the rest.
struct OpenTimes {
    double first = 0;
    double median = 0;
    double max = 0;
};

// Opens the file runs + 1 times; the first is kept apart because it bears one-time start-up, the
// others give median and maximum, e.g. runs = 20 gives 21 opens and a median that is the 11th
// smallest of 20.
OpenTimes timeOpens(MediaDevice& d, const QString& path, int runs) {
    OpenTimes t;
    std::vector<double> ms;
    for (int i = 0; i <= runs; ++i) {
        // The device type is set back to automatic before every open, so each open chooses again
        // from the file.
        d.setDeviceType(dtAutoSelect);
        d.setFileName(path);
        QElapsedTimer clock;
        clock.start();
        d.Open();
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (i == 0)
            t.first = elapsed;
        else
            ms.push_back(elapsed);
        spin(20); // let queued wakeups drain, as the UI would between opens
    }
    std::sort(ms.begin(), ms.end());
    t.median = ms[ms.size() / 2];
    t.max = ms.back();
    return t;
}

// Resident memory of a process by group of mappings, from /proc/<pid>/smaps, in KiB.
struct Share {
    // Resident KiB of the mappings.
    qint64 rss = 0;
    // Proportional KiB: each shared page divided among the processes that map it.
    qint64 pss = 0;
    qint64 dirty = 0; // Private_Dirty: written pages, its own whatever else maps the file
};

// Checks run in order, so a Qt library lands in "Qt" before the catch-all ".so" test; an empty
// path or one in brackets, such as [heap] or [stack], is anonymous memory.
QString groupOf(const QByteArray& path) {
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    if (path.isEmpty() || path.startsWith('['))
        return QStringLiteral("heap, stacks, anonymous");
    if (name.startsWith("libQt6"))
        return QStringLiteral("Qt");
    if (name.startsWith("libmpv"))
        return QStringLiteral("libmpv");
    if (name.startsWith("libav") || name.startsWith("libsw") || name.startsWith("libpostproc"))
        return QStringLiteral("FFmpeg (libav*, libsw*)");
    if (name.startsWith("libqarn") || name.startsWith("qarn"))
        return QStringLiteral("the player's own code");
    if (name.contains(".so"))
        return QStringLiteral("other libraries");
    return QStringLiteral("other files (fonts, caches, shared memory)");
}

// Sums in KiB for the whole process, for each group and for each file name; libraries counts
// distinct mapped paths containing ".so".
struct Mappings {
    Share total;
    std::map<QString, Share> groups;
    std::map<QByteArray, Share> files; // by file name
    int libraries = 0;
};

// A header line (an address range with '-', five or more fields, the first not ending in ':') sets
// the current path, and each following Rss, Pss or Private_Dirty line adds its kB; e.g. after
// "7f00-7f10 r-xp 00000000 08:01 42 /usr/lib/libfoo.so.6", "Rss: 120 kB" adds 120 to the total, to
// "other libraries" and to "libfoo.so".
Mappings readMappings(qint64 pid) {
    Mappings m;
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    // An unreadable file gives all sums zero.
    if (!f.open(QIODevice::ReadOnly))
        return m;
    QByteArray path;
    QSet<QByteArray> libraries;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() >= 5 && fields[0].contains('-') && !fields[0].endsWith(':')) {
            // Fields from the sixth on are joined back, so a path containing single spaces stays
            // whole; a header of just five fields is anonymous and gets an empty path.
            path = fields.size() >= 6 ? fields.mid(5).join(' ') : QByteArray();
            if (path.contains(".so"))
                libraries.insert(path);
            continue;
        }
        if (fields.size() < 2)
            continue;
        // A pointer to the Share member chosen, so one addition serves the total, the group and
        // the file alike.
        qint64 Share::*field = nullptr;
        if (fields[0] == "Rss:")
            field = &Share::rss;
        else if (fields[0] == "Pss:")
            field = &Share::pss;
        else if (fields[0] == "Private_Dirty:")
            field = &Share::dirty;
        if (!field)
            continue;
        const qint64 kb = fields[1].toLongLong();
        m.total.*field += kb;
        m.groups[groupOf(path)].*field += kb;
        QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        // The name is cut after ".so", so versioned names of one library add up under one key.
        if (name.contains(".so"))
            name = name.left(name.indexOf(".so") + 3);
        m.files[name.isEmpty() ? QByteArray("[anonymous]") : name].*field += kb;
    }
    m.libraries = int(libraries.size());
    return m;
}

// Prints MB (KiB / 1024): the total, then groups and then the top largest files, both sorted by
// Rss, largest first.
void printMappings(const Mappings& m, int top) {
    std::printf("  %-44s %8s %8s %8s\n", "mappings (MB)", "Rss", "Pss", "Pr.Dirty");
    std::printf("  %-44s %8.1f %8.1f %8.1f   (%d libraries mapped)\n", "all", m.total.rss / 1024.0,
                m.total.pss / 1024.0, m.total.dirty / 1024.0, m.libraries);
    std::vector<std::pair<QString, Share>> groups(m.groups.begin(), m.groups.end());
    std::sort(groups.begin(), groups.end(),
              [](const auto& a, const auto& b) { return a.second.rss > b.second.rss; });
    for (const auto& [name, share] : groups)
        std::printf("  %-44s %8.1f %8.1f %8.1f\n", qPrintable(name), share.rss / 1024.0,
                    share.pss / 1024.0, share.dirty / 1024.0);
    std::vector<std::pair<QByteArray, Share>> files(m.files.begin(), m.files.end());
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.second.rss > b.second.rss; });
    std::printf("  largest single mappings:\n");
    for (int i = 0; i < top && i < int(files.size()); ++i)
        std::printf("    %-42s %8.1f %8.1f %8.1f\n", files[size_t(i)].first.constData(),
                    files[size_t(i)].second.rss / 1024.0, files[size_t(i)].second.pss / 1024.0,
                    files[size_t(i)].second.dirty / 1024.0);
}

// CPU seconds and voluntary context switches (wakeups) of all threads of a process.
struct Use {
    // User plus system CPU seconds of the whole process.
    double cpu = 0;
    // Cumulative count since each thread started; only differences between two reads are
    // meaningful.
    qint64 wakeups = 0;
};

Use useOf(qint64 pid) {
    Use u;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray all = stat.readAll();
        // The text after the last ')' and its following space starts at the state field, so a
        // command name with spaces or brackets cannot shift the fields; indices 11 and 12 are then
        // utime and stime in clock ticks.
        const QList<QByteArray> f = all.mid(all.lastIndexOf(')') + 2).split(' ');
        if (f.size() > 12)
            u.cpu = double(f[11].toLongLong() + f[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(QStringLiteral("/proc/%1/task/%2/status").arg(pid).arg(task));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("voluntary_ctxt_switches:"))
                u.wakeups += line.mid(24).trimmed().toLongLong();
    }
    return u;
}

// VmRSS of the given process in kB, -1 when unreadable.
qint64 residentKb(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The first field of /proc/loadavg, the one-minute load average, or "?" when unreadable.
QString loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll().split(' ').value(0))
                                       : QStringLiteral("?");
}

// The desktop's media controls' Stop, sent to the player on the session bus.
bool stopThroughBus(qint64 pid) {
    // Looks for a name starting org.mpris.MediaPlayer2. whose owner is pid and calls Player.Stop
    // on it; true only on a normal reply, false with no bus or no such name.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    for (const QString& name : bus.interface()->registeredServiceNames().value()) {
        if (!name.startsWith(QLatin1String("org.mpris.MediaPlayer2.")) ||
            bus.interface()->servicePid(name).value() != uint(pid))
            continue;
        const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
            name, QStringLiteral("/org/mpris/MediaPlayer2"),
            QStringLiteral("org.mpris.MediaPlayer2.Player"), QStringLiteral("Stop")));
        return reply.type() == QDBusMessage::ReplyMessage;
    }
    return false;
}

// The real player, from a copy of the program folder, playing an MP3 given on its command line.
void realPlayer(const QString& mp3) {
    // Skipped without an X display, since the player shows a window.
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::printf("the player itself: skipped (no X display)\n");
        return;
    }
    QTemporaryDir folder;
    const QDir program(QStringLiteral(QARN_PROGRAM_DIR));
    // Only plain files are copied; subfolders of the program folder are left out.
    for (const QString& name : program.entryList(QDir::Files))
        QFile::copy(program.filePath(name), folder.filePath(name));
    // Opening for writing truncates any copied settings, so the player always starts from a file
    // holding only the [Init] header.
    QFile settings(folder.filePath(QStringLiteral("qarn-player.INI")));
    if (!settings.open(QIODevice::WriteOnly) || settings.write("[Init]\n") < 0)
        return;
    settings.close();
    QProcess player;
    // The player's error output appears among the bench's own output.
    player.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    player.start(folder.filePath(QStringLiteral("qarn-player")), {mp3});
    if (!player.waitForStarted(5000)) {
        std::printf("the player itself: did not start\n");
        return;
    }
    const qint64 pid = player.processId();
    constexpr int kSettleMs = 10000;
    constexpr int kMeasureMs = 60000;
    constexpr int kRestMs = 60000;
    // Ten seconds of playing before the mappings are read.
    spin(kSettleMs);
    std::printf("\nthe player itself (qarn-player with its window and 100 ms tick), playing a "
                "3-minute MP3, after %d s:\n",
                kSettleMs / 1000);
    Mappings playing = readMappings(pid);
    printMappings(playing, 12);
    // Several windows: one alone swings by a third on a shared machine.
    constexpr int kWindows = 3;
    std::vector<double> cpu, wakeups;
    // Three windows of 20 s each; a rate is the difference over the measured wall seconds, e.g.
    // 0.4 CPU s over 20.0 s is 2 %, and the median printed is the middle of the three sorted.
    for (int i = 0; i < kWindows; ++i) {
        const Use u0 = useOf(pid);
        QElapsedTimer wall;
        wall.start();
        spin(kMeasureMs / kWindows);
        const Use u1 = useOf(pid);
        const double seconds = double(wall.elapsed()) / 1000;
        cpu.push_back(100 * (u1.cpu - u0.cpu) / seconds);
        wakeups.push_back(double(u1.wakeups - u0.wakeups) / seconds);
    }
    std::sort(cpu.begin(), cpu.end());
    std::sort(wakeups.begin(), wakeups.end());
    std::printf("  CPU while playing, %d windows of %d s: median %.2f %% of a core (%.2f to %.2f); "
                "median %.1f wakeups/s (%.1f to %.1f; voluntary context switches of all its "
                "threads); load average %s\n",
                kWindows, kMeasureMs / kWindows / 1000, cpu[kWindows / 2], cpu.front(), cpu.back(),
                wakeups[kWindows / 2], wakeups.front(), wakeups.back(), qPrintable(loadAverage()));
    // RSS just before Stop, the base for the change printed after the rest.
    const qint64 beforeStop = residentKb(pid);
    if (!stopThroughBus(pid)) {
        std::printf("  Stop: not sent (no session bus, or the player is not on it)\n");
    } else {
        // Memory is read only after a minute of rest, so anything given back later is included.
        spin(kRestMs);
        Mappings rested = readMappings(pid);
        std::printf("  Stop and %d s of rest: RSS %.1f MB from %.1f MB (%+.1f MB); heap, stacks "
                    "and anonymous %.1f MB from %.1f MB\n",
                    kRestMs / 1000, rested.total.rss / 1024.0, beforeStop / 1024.0,
                    (rested.total.rss - beforeStop) / 1024.0,
                    rested.groups[QStringLiteral("heap, stacks, anonymous")].rss / 1024.0,
                    playing.groups[QStringLiteral("heap, stacks, anonymous")].rss / 1024.0);
    }
    // Terminated, and killed if it has not ended within 5 s.
    player.terminate();
    if (!player.waitForFinished(5000))
        player.kill();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    std::printf("bench_playback: MediaDevice over libmpv (audio to the desktop sound server)\n");

    // Declared before the check so that a daemon it starts lives until main returns and is then
    // stopped by its destructor.
    PrivateServer ownServer;
    QString server = QStringLiteral("the session's PulseAudio");
    // A private server is tried only when the session's cannot be reached; if that fails too, the
    // message says audio goes to the null output.
    if (!soundServerReachable()) {
        server = ownServer.start() ? QStringLiteral("a private PulseAudio with a null sink")
                                   : QStringLiteral("none: audio went to the null output");
    }
    std::printf("sound server: %s\n", qPrintable(server));

    const QString midi = qarn::test::writeMidi(dir.filePath(QStringLiteral("song.mid")));
    // A 30 s MP3; an empty path, when ffmpeg is missing, skips every MP3 figure and the real
    // player.
    const QString mp3 = qarn::test::encodeWithFfmpeg(dir.filePath(QStringLiteral("tone.mp3")), 30);
    if (mp3.isEmpty())
        std::printf("ffmpeg missing: the MP3 figures are skipped\n");

    // Outputs are real, so the audio reaches the sound server.
    MediaDevice::setNullOutputs(false);
    MediaDevice::setModuleDir(QStringLiteral(QARN_PROGRAM_DIR));
    MediaDevice d;
    constexpr int kRuns = 20;
    if (!mp3.isEmpty()) {
        // With kRuns at 20, each file is opened 21 times.
        const OpenTimes t = timeOpens(d, mp3, kRuns);
        std::printf("open local MP3 (30 s, 128 kbit/s): first %.1f ms (starts libmpv), "
                    "median of %d %.1f ms, max %.1f ms\n",
                    t.first, kRuns, t.median, t.max);
    }
    {
        const OpenTimes t = timeOpens(d, midi, kRuns);
        std::printf("open MIDI (3 s): first %.1f ms (loads the SoundFont), median of %d %.1f ms, "
                    "max %.1f ms\n",
                    t.first, kRuns, t.median, t.max);
    }
    std::printf("  (Open is synchronous: the UI thread is blocked for exactly these times)\n");
    if (mp3.isEmpty())
        return 0;

    // Opened once more after the timed opens, for the idle and playing figures below.
    d.setFileName(mp3);
    d.Open();
    // The main window's 100 ms tick reads position, length and mode while playing.
    QTimer tick;
    // The readings are summed into sink, which main's return value uses.
    qint64 sink = 0;
    QObject::connect(&tick, &QTimer::timeout,
                     [&] { sink += d.Position() + d.Length() + int(d.mode()); });
    tick.start(100);

    // Idle share: the file open but not playing, only the tick running, for 5 s.
    double cpu0 = cpuSeconds();
    QElapsedTimer wall;
    wall.start();
    spin(5000);
    const double idlePercent = 100 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000);

    d.Play();
    spin(2000); // past the start-up of the audio stream
    // The check happens before the 20 s CPU window, so parec's start-up is outside that window.
    const double level = heardLevel();
    cpu0 = cpuSeconds();
    wall.restart();
    spin(20000);
    const double playPercent = 100 * (cpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000);
    // Read after the 20 s of playing and before Stop; VmHWM is the peak since the process started,
    // opens included.
    const qint64 rss = statusKb("VmRSS:");
    const qint64 peak = statusKb("VmHWM:");
    const qint64 anon = statusKb("RssAnon:");
    const qint64 mapped = statusKb("RssFile:");
    const qint64 position = d.Position();
    d.Stop();

    std::printf(
        "CPU of this process, file open and paused, 100 ms tick running, 5 s: %.2f %% of a core\n",
        idlePercent);
    std::printf("CPU of this process while playing the MP3 for 20 s (decode + output + tick): "
                "%.2f %% of a core (aim <= 1.2 %%)\n",
                playPercent);
    std::printf("  (the sound server's own CPU is not included)\n");
    std::printf("resident memory while playing: %lld KiB (peak %lld KiB; %lld KiB private, "
                "%lld KiB mapped from library files)\n",
                rss, peak, anon, mapped);
    // A level of 0 or more means parec ran; above 50 RMS counts as heard.
    if (level >= 0)
        std::printf("heard on the sink's monitor: %s (RMS %.0f)\n", level > 50 ? "yes" : "NO",
                    level);
    else
        std::printf("heard on the sink's monitor: not checked (parec missing)\n");
    std::printf("position after 22 s of playing: %lld ms\n", position);

    // A 3-minute MP3 for the real player, which runs only if ffmpeg produced it.
    const QString song =
        qarn::test::encodeWithFfmpeg(dir.filePath(QStringLiteral("song.mp3")), 180);
    if (!song.isEmpty())
        realPlayer(song);
    return sink == -1; // keeps the tick's work from being optimised away
}
