// Start-up: time from exec to the main window being shown and to its first answer to the window
// manager's ping (_NET_WM_PING: the window is not frozen), the CPU time the start costs
// (including what runs just after the window is up) and memory 5 s after start, for an empty
// player, the last file reopened (an MP3, the sample MIDI tune) and a 100,000-entry "Last.qpl";
// then a second copy's exec to exit, and the first Play of a reopened MP3 to its sound stream
// running on the sound server. Runs the real player on the current X display and sound server
// and prints medians and ranges, and in how many starts the media module was mapped before any
// Play.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// Reads _NET_WM_PID as exactly one CARDINAL; with format 32 Xlib hands items back as longs, hence
// the unsigned long read. A missing property or any other item count gives -1. The atom is
// interned once, for the first display passed in.
long windowPid(Display* d, Window w) {
    static const Atom pidAtom = XInternAtom(d, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                           &data) == Success &&
        data && n == 1)
        pid = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

// A viewable window of that process titled "Qarn_player", anywhere in the tree.
bool findShownWindow(Display* d, Window w, long pid) {
    // A window matches when it is viewable, wider than one pixel, owned by the pid and titled
    // exactly "Qarn_player"; otherwise the search goes depth first through its children.
    XWindowAttributes a;
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 1 &&
        windowPid(d, w) == pid) {
        char* name = nullptr;
        const bool match = XFetchName(d, w, &name) && name && std::strcmp(name, "Qarn_player") == 0;
        if (name)
            XFree(name);
        if (match)
            return true;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    // A window that cannot be queried, for example one already destroyed, ends this branch with
    // false.
    if (!XQueryTree(d, w, &root, &parent, &kids, &n))
        return false;
    bool found = false;
    // The loop stops at the first child subtree that holds a match.
    for (unsigned i = 0; i < n && !found; ++i)
        found = findShownWindow(d, kids[i], pid);
    if (kids)
        XFree(kids);
    return found;
}

// The client window of that process titled "Qarn_player", or 0.
Window findClient(Display* d, Window w, long pid) {
    XWindowAttributes a;
    // The same test as findShownWindow without the width check; it returns the window itself,
    // which the ping is addressed to.
    if (XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && windowPid(d, w) == pid) {
        char* name = nullptr;
        const bool match = XFetchName(d, w, &name) && name && std::strcmp(name, "Qarn_player") == 0;
        if (name)
            XFree(name);
        if (match)
            return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n))
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; ++i)
        found = findClient(d, kids[i], pid);
    if (kids)
        XFree(kids);
    return found;
}

// Sends the window manager's ping to the client and waits for its answer on the root window.
bool pingAnswered(Display* d, Window client, Clock::time_point deadline) {
    static const Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    static const Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    // Per the window-manager ping protocol, l[0] holds the ping atom, l[1] a timestamp and l[2]
    // the client; the reply comes back on the root window carrying the same l[2], which the loop
    // checks.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = client;
    e.xclient.message_type = protocols;
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(ping);
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = long(client);
    XSendEvent(d, client, False, NoEventMask, &e);
    XFlush(d);
    // Waits on the X connection in 5 ms slices until the deadline; any other event is read and
    // dropped.
    while (Clock::now() < deadline) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 5);
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == ClientMessage && ev.xclient.message_type == protocols &&
                Atom(ev.xclient.data.l[0]) == ping && Window(ev.xclient.data.l[2]) == client)
                return true;
        }
    }
    return false;
}

// startMs is -1 when no window appeared; pingMs stays 0 when the ping went unanswered.
struct Sample {
    double startMs = 0;
    double pingMs = 0;
    double cpuMs = 0;
    double rssMb = 0;
    double pssMb = 0;
    bool moduleMapped = false; // the media engine loaded before any Play
};

// The maps scan stops at the first line naming libqarn-media.so. The smaps_rollup values are in
// kB, and atol skips the padding: "Rss:   20480 kB" gives 20.0 MB.
void readMemory(pid_t pid, Sample& s) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line) && !s.moduleMapped;)
        s.moduleMapped = line.find("libqarn-media.so") != std::string::npos;
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Rss:", 0) == 0)
            s.rssMb = std::atol(line.c_str() + 4) / 1024.0;
        else if (line.rfind("Pss:", 0) == 0)
            s.pssMb = std::atol(line.c_str() + 4) / 1024.0;
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in parentheses may itself hold spaces or ')', so fields are counted from
    // the last ')'; the text two characters on starts with the state field.
    const auto close = all.rfind(')');
    if (close == std::string::npos)
        return;
    std::vector<std::string> fields;
    std::string f;
    // Split on single spaces; the final field ends with a newline, not a space, and is never
    // pushed. CPU time is in clock ticks: 30 + 12 ticks at 100 per second gives 420 ms.
    for (char c : all.substr(close + 2)) {
        if (c == ' ') {
            fields.push_back(f);
            f.clear();
        } else {
            f += c;
        }
    }
    // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
    if (fields.size() > 13)
        s.cpuMs = (std::stod(fields[11]) + std::stod(fields[12])) * 1000.0 / sysconf(_SC_CLK_TCK);
}

// For an even count this takes the upper of the two middle values: {1, 2, 3, 4} gives 3; an empty
// list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// "median (lowest-highest)"
std::string spread(const std::vector<double>& v, const char* format) {
    if (v.empty())
        return "-";
    const auto [low, high] = std::minmax_element(v.begin(), v.end());
    char text[96];
    // The format is repeated three times, as in "%.1f (%.1f-%.1f)", producing "12.3 (11.8-14.0)";
    // snprintf cuts anything past 95 characters.
    const std::string f = std::string(format) + " (" + format + "-" + format + ")";
    std::snprintf(text, sizeof(text), f.c_str(), median(v), *low, *high);
    return text;
}

// Each run gets a fresh runtime folder. If mkdtemp fails, a zeroed Sample comes back.
Sample runOnce(Display* d, const std::string& exe) {
    Sample s;
    char runtime[] = "/tmp/qarn-bench-XXXXXX";
    if (!mkdtemp(runtime))
        return s;
    // t0 is taken before fork, so process creation and exec are part of the measured start.
    const auto t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        // Reached only if exec fails; _exit leaves the parent's buffers and exit handlers
        // untouched.
        _exit(127);
    }
    // Wake on the window manager's events instead of hammering the X server, which would
    // slow the very start being measured.
    bool shown = false;
    while (!shown && Clock::now() - t0 < std::chrono::seconds(20)) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 20);
        // Events are drained only to wake the loop; the window check itself queries the tree.
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
        }
        shown = findShownWindow(d, DefaultRootWindow(d), pid);
    }
    // -1 signals that no window appeared within 20 s.
    s.startMs = shown ? std::chrono::duration<double, std::milli>(Clock::now() - t0).count() : -1;
    if (shown) {
        const Window client = findClient(d, DefaultRootWindow(d), pid);
        // The ping is sent only after the window is shown and is timed from the same t0, so pingMs
        // is at least startMs.
        if (client && pingAnswered(d, client, Clock::now() + std::chrono::seconds(20)))
            s.pingMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
    // Memory and CPU are read 5 s after the window shows, so work that runs just after start-up is
    // included.
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    readMemory(pid, s);
    kill(pid, SIGTERM);
    // The player is reaped before its runtime folder is removed.
    waitpid(pid, nullptr, 0);
    fs::remove_all(runtime);
    return s;
}

void scenario(Display* d, const char* name, int runs, const std::string& settings,
              int lastQplEntries) {
    // Each scenario works in a fresh copy of the program folder, named after it, with its own
    // settings file; empty settings are written for the first-start case.
    const fs::path dir = fs::temp_directory_path() / ("qarn-bench-" + std::string(name));
    fs::remove_all(dir);
    fs::copy(QARN_PROGRAM_DIR, dir, fs::copy_options::recursive);
    std::ofstream(dir / "qarn-player.INI") << settings;
    // The list starts with the sample MIDI tune, followed by entries - 1 made-up MP3 paths in CRLF
    // lines: 100,000 gives 1 + 99,999 lines.
    if (lastQplEntries > 0) {
        std::ofstream qpl(dir / "Last.qpl", std::ios::binary);
        const std::string sample = (dir / "samples" / "OdeToJoy.mid").string();
        qpl << sample << "\r\n";
        for (int i = 1; i < lastQplEntries; ++i)
            qpl << "/home/user/Music/Some Artist/Some Album/" << i << " - A Track Title.mp3\r\n";
    }
    std::vector<double> start, ping, cpu, rss, pss;
    int mapped = 0;
    // runs + 1 starts, with the first one dropped; starts with no window are skipped as well, so
    // fewer than runs may be counted.
    for (int i = 0; i <= runs; ++i) {
        const Sample s = runOnce(d, (dir / "qarn-player").string());
        if (s.startMs < 0) {
            std::fprintf(stderr, "%s: run %d: no window within 20 s\n", name, i);
            continue;
        }
        if (i == 0)
            continue; // warms the file cache
        start.push_back(s.startMs);
        ping.push_back(s.pingMs);
        cpu.push_back(s.cpuMs);
        rss.push_back(s.rssMb);
        pss.push_back(s.pssMb);
        mapped += s.moduleMapped ? 1 : 0;
    }
    fs::remove_all(dir);
    std::printf("%-26s window shown %s ms | first ping answered %s ms | CPU for the start %s ms | "
                "RSS %s MB | PSS %s MB | media module mapped 5 s after start in %d of %zu   "
                "(medians and ranges of %zu runs)\n",
                name, spread(start, "%.1f").c_str(), spread(ping, "%.1f").c_str(),
                spread(cpu, "%.1f").c_str(), spread(rss, "%.1f").c_str(),
                spread(pss, "%.1f").c_str(), mapped, start.size(), start.size());
}

// argv is the executable followed by args and ends with a null; execv takes char* const*, hence
// the const_cast. The strings stay alive in the child until exec.
pid_t spawn(const fs::path& exe, const std::vector<std::string>& args, const char* runtime) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("XDG_RUNTIME_DIR", runtime, 1);
        std::vector<char*> argv{const_cast<char*>(exe.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    return pid;
}

// The same wait as in runOnce, returning only whether the window showed within 20 s.
bool waitShown(Display* d, pid_t pid) {
    const auto t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::seconds(20)) {
        pollfd p{ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 20);
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
        }
        if (findShownWindow(d, DefaultRootWindow(d), pid))
            return true;
    }
    return false;
}

// A running player and a folder for it, removed at the end.
struct RunningPlayer {
    fs::path dir;
    // 32 bytes hold the 22-character template plus its terminator; mkdtemp rewrites the X's in
    // place.
    char runtime[32] = "/tmp/qarn-bench-XXXXXX";
    pid_t pid = -1;
    // pid ends up -1 when mkdtemp fails or no window shows within 20 s; callers check for that
    // before measuring.
    RunningPlayer(Display* d, const std::string& name, const std::string& settings) {
        dir = fs::temp_directory_path() / ("qarn-bench-" + name);
        fs::remove_all(dir);
        fs::copy(QARN_PROGRAM_DIR, dir, fs::copy_options::recursive);
        std::ofstream(dir / "qarn-player.INI") << settings;
        if (!mkdtemp(runtime))
            return;
        pid = spawn(dir / "qarn-player", {}, runtime);
        if (!waitShown(d, pid))
            pid = -1;
    }
    // Terminates and reaps the player before removing its folders.
    ~RunningPlayer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        fs::remove_all(dir);
        fs::remove_all(runtime);
    }
    // Times from the spawn of a second copy to its exit, using the first copy's folder and runtime
    // folder.
    double secondCopyMs(const std::vector<std::string>& args) const {
        const auto t0 = Clock::now();
        const pid_t second = spawn(dir / "qarn-player", args, runtime);
        waitpid(second, nullptr, 0);
        return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
};

void secondCopy(Display* d, int runs, const std::string& file) {
    // An empty LastFile leaves the first copy idle, with nothing opened.
    RunningPlayer player(d, "second-copy", "[Init]\nLastFile=\n");
    if (player.pid < 0) {
        std::fprintf(stderr, "second copy: the first copy did not start\n");
        return;
    }
    std::vector<double> bare, withFile;
    // Untimed warm-up.
    player.secondCopyMs({file}); // the running copy loads its engine once
    // Alternates bare and file-forwarding starts, runs * 3 of each: with 20 runs, 60 each.
    for (int i = 0; i < runs * 3; ++i) {
        bare.push_back(player.secondCopyMs({}));
        withFile.push_back(player.secondCopyMs({file}));
    }
    std::printf("%-26s exec to exit: no arguments %5.2f ms | forwarding a file %6.2f ms   "
                "(medians of %zu runs; the file's run includes the running copy opening it)\n",
                "second copy", median(bare), median(withFile), bare.size());
}

// Whether a stream of that process plays (is not corked) on the sound server.
class SoundWatch {
public:
    // Connects to the default server and iterates the loop, blocking, up to 2000 times until the
    // context is ready; with no server, ready() stays false.
    SoundWatch() {
        m_loop = pa_mainloop_new();
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), "bench_startup");
        pa_context_connect(m_context, nullptr, PA_CONTEXT_NOFLAGS, nullptr);
        for (int i = 0; i < 2000 && !ready(); ++i)
            pa_mainloop_iterate(m_loop, 1, nullptr);
    }
    ~SoundWatch() {
        pa_context_disconnect(m_context);
        pa_context_unref(m_context);
        pa_mainloop_free(m_loop);
    }
    bool ready() const { return pa_context_get_state(m_context) == PA_CONTEXT_READY; }
    // Lists every sink input; the callback runs once per entry and once more with eol set. A match
    // needs the application process id property equal to pid and the stream not corked. q lives on
    // this stack frame, so the loop waits for done.
    bool playing(pid_t pid) {
        struct Query {
            pid_t pid;
            bool done = false;
            bool found = false;
        } q{pid};
        pa_operation* op = pa_context_get_sink_input_info_list(
            m_context,
            [](pa_context*, const pa_sink_input_info* info, int eol, void* data) {
                auto* q = static_cast<Query*>(data);
                if (eol) {
                    q->done = true;
                    return;
                }
                const char* id = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
                if (id && std::atol(id) == long(q->pid) && !info->corked)
                    q->found = true;
            },
            &q);
        while (op && !q.done && pa_context_get_state(m_context) == PA_CONTEXT_READY)
            pa_mainloop_iterate(m_loop, 1, nullptr);
        if (op)
            pa_operation_unref(op);
        return q.found;
    }

private:
    pa_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};

// runs + 1 players are started and the first is dropped. The time is taken after the second copy
// has been reaped, so it is the later of the stream playing and that copy exiting.
void firstPlay(Display* d, int runs, const std::string& file) {
    SoundWatch sound;
    if (!sound.ready()) {
        std::fprintf(stderr, "first play: no sound server\n");
        return;
    }
    std::vector<double> took;
    for (int i = 0; i <= runs; ++i) {
        RunningPlayer player(d, "first-play", "[Init]\nLastFile=" + file + "\n");
        if (player.pid < 0)
            continue;
        // The player is left idle for 1.5 s before -play is sent.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500)); // idle, file checked
        const auto t0 = Clock::now();
        const pid_t second = spawn(player.dir / "qarn-player", {"-play"}, player.runtime);
        bool heard = false;
        while (!heard && Clock::now() - t0 < std::chrono::seconds(10))
            heard = sound.playing(player.pid);
        waitpid(second, nullptr, 0);
        if (heard && i > 0)
            took.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    std::printf("%-26s -play sent to a player idle with its last file named, to its stream "
                "playing on the sound server: %6.1f ms   (median of %zu runs)\n",
                "first Play (MP3)", median(took), took.size());
}

} // namespace

int main(int argc, char** argv) {
    // Starts per scenario: 20 unless an argument is given; a non-number gives 0, leaving only the
    // warm-up start.
    const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
    Display* d = XOpenDisplay(nullptr);
    if (!d) {
        std::fprintf(stderr, "bench_startup: no X display\n");
        return 1;
    }
    // Qt answers the ping to the root window with StructureNotifyMask.
    XSelectInput(d, DefaultRootWindow(d),
                 SubstructureNotifyMask | StructureNotifyMask | PropertyChangeMask);
    // A three-minute MP3 made for the run.
    const fs::path mp3 = fs::temp_directory_path() / "qarn-bench-song.mp3";
    // A 440 Hz sine lasting 180 s at 128 kb/s; the path is single-quoted for the shell. On failure
    // only a warning is printed, and the later runs name a file that does not exist.
    const std::string make =
        "ffmpeg -loglevel error -y -f lavfi -i sine=frequency=440:duration=180 "
        "-b:a 128k '" +
        mp3.string() + "'";
    if (std::system(make.c_str()) != 0)
        std::fprintf(stderr, "bench_startup: ffmpeg could not make the MP3\n");
    // Each scenario runs its own set of starts in its own folder.
    scenario(d, "empty player", runs, "[Init]\nLastFile=\n", 0);
    scenario(d, "last file: an MP3", runs, "[Init]\nLastFile=" + mp3.string() + "\n", 0);
    scenario(d, "first start (sample tune)", runs, "", 0);
    scenario(d, "100,000-entry Last.qpl", runs, "[Init]\nSavePlayList=1\n", 100000);
    secondCopy(d, runs, mp3.string());
    firstPlay(d, runs, mp3.string());
    fs::remove(mp3);
    XCloseDisplay(d);
    return 0;
}
