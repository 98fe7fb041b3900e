// A theme's scheme file: any bytes give a scheme whose sizes stay within their ranges.
#include "FuzzCheck.h"
#include "core/settings/ProfileFile.h"
#include "core/theme/ThemeScheme.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qarn::ProfileFile file(QStringLiteral("/opt/qarn/thems/x/scheme.INI"),
                                 qarn::fuzz::bytesOf(data, size));
    const qarn::ThemeScheme s = qarn::ThemeScheme::read(file);
    FUZZ_CHECK(s.trackBarW >= qarn::kTrackBarMinWidth && s.trackBarW <= qarn::kTrackBarMaxWidth);
    FUZZ_CHECK(s.trackBarH >= qarn::kTrackBarMinHeight && s.trackBarH <= qarn::kTrackBarMaxHeight);
    FUZZ_CHECK(s.space >= 0 && s.space <= qarn::kMaxSpace);
    FUZZ_CHECK(s.back <= 0xFFFFFFu);
    s.styleKind();
    return 0;
}
