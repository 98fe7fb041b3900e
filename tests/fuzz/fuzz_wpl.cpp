// ".wpl" reading: the XML route and, for a document that is not well-formed, the line scan.
#include "FuzzCheck.h"
#include "core/playlist/PlaylistFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes = qarn::fuzz::bytesOf(data, size);
    for (const QString& folder : {QStringLiteral("/music/lists"), QString()}) {
        const QStringList paths = qarn::parseWpl(bytes, folder);
        for (const QString& path : paths)
            FUZZ_CHECK(!path.isEmpty());
    }
    return 0;
}
