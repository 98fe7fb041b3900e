// A theme's button pictures, read by our own bitmap reader: any bytes give nothing or a picture
// whose pixels fill exactly its size, within the pixel cap, and agree with the headers.
#include "FuzzCheck.h"
#include "core/theme/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qint64 kMaxPixels = 64 * 64;
    const auto header = qarn::readBitmapHeader(bytes);
    const auto bitmap = qarn::decodeBitmap(bytes, kMaxPixels);
    if (!bitmap)
        return 0;
    FUZZ_CHECK(header.has_value());
    FUZZ_CHECK(bitmap->size == header->size);
    FUZZ_CHECK(qint64(bitmap->size.width()) * bitmap->size.height() <= kMaxPixels);
    FUZZ_CHECK(bitmap->pixels.size() ==
               size_t(bitmap->size.width()) * size_t(bitmap->size.height()));
    return 0;
}
