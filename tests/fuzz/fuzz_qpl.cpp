// ".qpl" reading: any bytes give lines a ".qpl" can hold, and writing them back reads the same.
#include "FuzzCheck.h"
#include "core/playlist/PlaylistFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList lines = qarn::splitPlaylistLines(qarn::fuzz::bytesOf(data, size));
    for (const QString& line : lines)
        FUZZ_CHECK(qarn::isStorableInQpl(line));
    const QByteArray written = qarn::formatQpl(lines);
    FUZZ_CHECK(qarn::splitPlaylistLines(written) == lines);
    return 0;
}
