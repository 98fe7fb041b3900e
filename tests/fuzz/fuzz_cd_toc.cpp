// An audio CD's table of contents as a drive or a CUE image gives it (any track starts the reader
// accepts: in order, the disc not empty), and the packed times the player converts to and from.
#include "FuzzCheck.h"
#include "core/media/CdToc.h"

#include <cstring>

namespace {

struct Reader {
    const std::uint8_t* p;
    std::size_t left;
    template <typename T> bool take(T& v) {
        if (left < sizeof v)
            return false;
        std::memcpy(&v, p, sizeof v);
        p += sizeof v;
        left -= sizeof v;
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qarn::playback::CdToc;
    Reader in{data, size};
    std::uint8_t first = 0, count = 0;
    if (!in.take(first) || !in.take(count))
        return 0;
    CdToc toc;
    toc.firstTrack = 1 + first % 99;
    const int tracks = 1 + count % 99;
    for (int i = 0; i <= tracks; ++i) {
        std::int32_t start = 0;
        if (!in.take(start))
            return 0;
        toc.starts.push_back(start);
    }
    // What the reader accepts from libcdio.
    if (!toc.isConsistent())
        return 0;

    std::int32_t frame = 0;
    std::uint32_t packed = 0;
    std::int32_t track = 0;
    while (in.take(frame) && in.take(packed) && in.take(track)) {
        const int f = toc.frameOf(toc.packedAt(frame));
        FUZZ_CHECK(f >= 0 && f <= toc.totalFrames());
        const int g = toc.frameOf(packed);
        FUZZ_CHECK(g >= 0 && g <= toc.totalFrames());
        const int h = toc.frameOf(toc.trackStart(track));
        FUZZ_CHECK(h >= 0 && h <= toc.totalFrames());
    }
    return 0;
}
