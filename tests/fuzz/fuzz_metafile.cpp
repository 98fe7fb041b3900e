// Enhanced metafiles and placeable metafiles, turned into SVG and drawn: the first byte picks
// the kind.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qarn::fuzz::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const qarn::PictureKind kind =
        data[0] % 2 ? qarn::PictureKind::Metafile : qarn::PictureKind::EnhancedMetafile;
    qarn::fuzz::readAndDraw(kind, qarn::fuzz::bytesOf(data + 1, size - 1));
    return 0;
}
