// The module's side of qarn-probe: opens one file as the player would, in a process of its own,
// and tells its length, so that naming a file at start costs the player neither the engine
// nor the time to load it. With "--tags" it tells the file's title, artist and album instead.
#include "core/media/TrackTags.h"
#include "core/paths/PathBytes.h"
#include "media/engine/EngineDevice.h"

#include <QCoreApplication>
#include <QFile>

#include <mpv/client.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kTagsTimeoutSeconds = 10;

// The first value of the container's tags whose key is one of names, case folded.
QString tagValue(const mpv_node& map, std::initializer_list<const char*> names) {
    if (map.format != MPV_FORMAT_NODE_MAP)
        return {};
    for (const char* name : names)
        for (int i = 0; i < map.u.list->num; ++i)
            if (::strcasecmp(map.u.list->keys[i], name) == 0 &&
                map.u.list->values[i].format == MPV_FORMAT_STRING)
                return QString::fromUtf8(map.u.list->values[i].u.string);
    return {};
}

// A bare core without outputs: it only reads the container, never decodes for playback. MIDI
// files, which only the synthesiser reads, have no tags here.
int printTags(const QString& fileName) {
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle* mpv = mpv_create();
    if (!mpv)
        return 1;
    for (const auto& [name, value] : {std::pair{"vo", "null"},
                                      {"ao", "null"},
                                      {"pause", "yes"},
                                      {"terminal", "no"},
                                      {"config", "no"},
                                      {"load-scripts", "no"},
                                      {"ytdl", "no"},
                                      {"audio-display", "no"},
                                      {"idle", "yes"},
                                      {"resume-playback", "no"},
                                      {"audio-fallback-to-null", "yes"}})
        mpv_set_option_string(mpv, name, value);
    if (mpv_initialize(mpv) < 0)
        return 1;
    const QByteArray path = qarn::pathToBytes(fileName);
    const char* load[] = {"loadfile", path.constData(), nullptr};
    if (mpv_command(mpv, load) < 0)
        return 1;
    for (;;) {
        const mpv_event* e = mpv_wait_event(mpv, kTagsTimeoutSeconds);
        if (e->event_id == MPV_EVENT_NONE || e->event_id == MPV_EVENT_END_FILE ||
            e->event_id == MPV_EVENT_SHUTDOWN)
            return 1;
        if (e->event_id == MPV_EVENT_FILE_LOADED)
            break;
    }
    mpv_node node{};
    qarn::TrackTags tags;
    if (mpv_get_property(mpv, "metadata", MPV_FORMAT_NODE, &node) >= 0) {
        tags.title = tagValue(node, {"title"});
        tags.artist = tagValue(node, {"artist", "album_artist", "author"});
        tags.album = tagValue(node, {"album"});
        mpv_free_node_contents(&node);
    }
    const QByteArray report = qarn::encodeTrackTags(tags);
    std::fwrite(report.constData(), 1, size_t(report.size()), stdout);
    return 0;
}

} // namespace

extern "C" Q_DECL_EXPORT int qarn_probe_main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The file's name arrives on standard input as the file system's bytes.
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 2;
    const QString fileName = qarn::pathFromBytes(in.readAll());
    if (argc > 1 && std::strcmp(argv[1], "--tags") == 0) {
        // The core is left to the process's end, as the device below is.
        const int code = printTags(fileName);
        std::fflush(nullptr);
        std::_Exit(code);
    }
    EngineDevice::setNullOutputs(true);
    auto* device = new EngineDevice; // left to the process's end: no teardown to wait for
    device->setDeviceType(dtAutoSelect);
    device->setFileName(fileName);
    try {
        device->Open();
        std::printf("%lld\n", static_cast<long long>(device->Length()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
