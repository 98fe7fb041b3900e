// Bitmaps, icons and JPEG through Qt's image readers: the first byte picks the kind.
#include "PictureFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qarn::fuzz::startGuiApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const qarn::PictureKind kinds[] = {qarn::PictureKind::Bitmap, qarn::PictureKind::Icon,
                                              qarn::PictureKind::Jpeg};
    qarn::fuzz::readAndDraw(kinds[data[0] % 3], qarn::fuzz::bytesOf(data + 1, size - 1));
    return 0;
}
