// The help file: any bytes give text with LF breaks only.
#include "FuzzCheck.h"
#include "core/language/HelpText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = qarn::helpTextFromBytes(qarn::fuzz::bytesOf(data, size));
    FUZZ_CHECK(!text.contains(QChar('\r')));
    return 0;
}
